// KeepVariables: the single persistent progress object. It reads the stored level at app start,
// lives across every scene load, loads the game scene, and holds the level number and the lists
// of the last generated track.
#pragma once

#include <cstdint>

#include "common/lists.hpp"
#include "engine/component.hpp"

namespace crowdhop {

class KeepVariables : public engine::Component {
 public:
  static constexpr const char* kLevelKey = "level";
  static constexpr int kGameSceneIndex = 1;

  static inline KeepVariables* instance = nullptr;
  static inline bool justOnce = true;
  static inline bool justOnceObstacle = true;
  static inline int32_t level = 1;
  static inline bool keepPlatform = false;
  static inline ObjectList savedPlatformList;
  ObjectList publicSavedPlatformList = newList<engine::SceneObject*>();
  static inline ObjectList savedPlatformGameObjectList;
  ObjectList publicSavedPlatformGameObjectList = newList<engine::SceneObject*>();

  static void constructClass();

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // Stores level + 1 as the level of the next app start; `level` itself stays as it is.
  void Save();
};

// The level after `level`. A stored level is taken as it is, so the top of the range stays where
// it is instead of wrapping round to a negative level.
inline int32_t levelAfter(int32_t level) {
  return level < INT32_MAX ? level + 1 : level;
}

}  // namespace crowdhop
