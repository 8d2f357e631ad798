// Start values of the class-wide fields.
#include "flow/state/game_state.hpp"

namespace crowdhop {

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
