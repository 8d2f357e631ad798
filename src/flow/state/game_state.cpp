// Start values of the class-wide fields.
#include "flow/state/game_state.hpp"

#include <cstddef>
#include <new>
#include <type_traits>

#include "engine/small_alloc.hpp"

namespace crowdhop {

// SavePosData finds its trail head from the reference to its first field.
static_assert(std::is_standard_layout_v<TrailHead> && offsetof(TrailHead, savePos) == 0);

// Trail heads come from the small-object slab's 32-byte class, which nothing else of a crowd
// ball uses: a crowd's heads sit side by side in the order its balls were made.
TrailHead& SavePosData::newTrailHead() {
  return *new (engine::smallAlloc(sizeof(TrailHead))) TrailHead;
}

SavePosData::~SavePosData() {
  TrailHead& head = trailHead();
  head.~TrailHead();
  engine::smallFree(&head, sizeof(TrailHead));
}

void KeepVariablesState::constructClass() {
  instance = nullptr;
  justOnce = true;
  justOnceObstacle = true;
  level = 1;
  keepPlatform = false;
  savedPlatformList = newList<engine::SceneObject*>();
  savedPlatformGameObjectList = newList<engine::SceneObject*>();
}

void SceneManagementState::constructClass() {
  toogleVictoryCanvas = false;
  toogleGameOverCanvas = false;
  totalScore = 0;
}

void BGMState::constructClass() {
  playAudio = false;
}

void BounceMovementState::constructClass() {
  platformStaticList = newList<engine::SceneObject*>();
  stopFollow = false;
  canMove = false;
}

void CameraMoveState::constructClass() {
  stopFollow = false;
}

void PlatformGeneratorState::constructClass() {
  lastHalfPlatform = 0;
  totalPlatform = 0;
}

void BallListState::constructClass() {
  staticBallList = nullptr;
}

void OnCollidePosListState::constructClass() {
  pathStaticList = newList<engine::Vec3>();
}

void SpawnBallOnCollisionData::constructClass() {
  instance = nullptr;
  decreaseInProgress = false;
}

std::vector<void (*)()> gameStateConstructors() {
  return {&KeepVariablesState::constructClass,
          &SceneManagementState::constructClass,
          &BGMState::constructClass,
          &PlatformGeneratorState::constructClass,
          &BounceMovementState::constructClass,
          &CameraMoveState::constructClass,
          &SpawnBallOnCollisionData::constructClass,
          &BallListState::constructClass,
          &OnCollidePosListState::constructClass};
}

}  // namespace crowdhop
