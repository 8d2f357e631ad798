// CameraMove: keeps the camera at a fixed offset from the followed object, at a fixed height
// unless told to follow on all axes, and stops following once the level is lost.
#pragma once

#include "engine/math.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide `stopFollow` is in CameraMoveState.
class CameraMove : public CameraMoveState {
 public:
  engine::SceneObject* player = nullptr;  // scene data
  bool followY = false;                   // scene data
  engine::Vec3 offset;

  void onFirstFrame() override;
  void onAfterFrame() override;
};

}  // namespace crowdhop
