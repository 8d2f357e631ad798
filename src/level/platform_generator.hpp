// PlatformGenerator: builds the track of a level in its creation step: the row count, clean-up
// of the previous track, rows of single platforms and side-by-side pairs, the finish platform,
// numbering, the gate values, and the record kept for the progress object.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.hpp"
#include "engine/templates.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide `lastHalfPlatform` and `totalPlatform` are in PlatformGeneratorState.
class PlatformGenerator : public PlatformGeneratorState {
 public:
  // Scene data.
  const engine::ObjectTemplate* platformPrefab = nullptr;
  const engine::ObjectTemplate* finishPlatformPrefab = nullptr;
  // Set by GenerateLevel.
  int32_t howManyPlatform = 0;
  float zPos = 1.45f;
  std::array<float, 3> randomXPos{-6.3f, 0.2f, 6.3f};
  engine::Vec3 startPoss;
  int32_t minMultiplierPlatform = 0;
  int32_t maxMnayMultiplierPlatform = 0;
  int32_t totalMultiplier = 1;
  int32_t lastSubstract = 1;

  void onCreate() override;

  void GenerateLevel();

  // The product of the multipliers of 2 or more on the track list entries from lastSubstract up
  // to platformNumber - 1, capped at 11; also left in totalMultiplier.
  int32_t runningProduct(int32_t platformNumber);

 private:
  engine::SceneObject& placePlatform(const engine::ObjectTemplate& tmpl, float x);
  void placeSingle(float x0, const engine::SceneObject& previous);
  engine::SceneObject& placePair(float x0);
  float pairedX(float xB);
  void assignGateValues();
  void applyPairPreset(SpawnBallOnCollisionData& p);
  void applyEveryFourth(SpawnBallOnCollisionData& p);
  void applyPlatformFour(SpawnBallOnCollisionData& p);
  void singleSubtraction(SpawnBallOnCollisionData& p);
  void pairSubtraction(SpawnBallOnCollisionData& p, SpawnBallOnCollisionData* q);
};

}  // namespace crowdhop
