// CameraMove: keeps the camera at a fixed offset from the followed object, at a fixed height
// unless told to follow on all axes, and stops following once the level is lost.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace crowdhop {

class CameraMove : public engine::Component {
 public:
  static inline bool stopFollow = false;

  engine::SceneObject* player = nullptr;  // scene data
  bool followY = false;                   // scene data
  engine::Vec3 offset;

  static void constructClass();

  void onFirstFrame() override;
  void onAfterFrame() override;
};

}  // namespace crowdhop
