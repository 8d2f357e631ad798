// KeepVariables: the single persistent progress object. It reads the stored level at app start,
// lives across every scene load, loads the game scene, and holds the level number and the lists
// of the last generated track.
#pragma once

#include <cstdint>

#include "common/lists.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide fields (`instance`, `justOnce`, `level`, the track's lists) are in
// KeepVariablesState.
class KeepVariables : public KeepVariablesState {
 public:
  static constexpr const char* kLevelKey = "level";
  static constexpr int kGameSceneIndex = 1;

  ObjectList publicSavedPlatformList = newList<engine::SceneObject*>();
  ObjectList publicSavedPlatformGameObjectList = newList<engine::SceneObject*>();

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
