// BehindTheFinish: puts its object (the backdrop) a set distance ahead of where the camera will
// stand when the leader reaches the finish, in its creation step, after the track generator's
// has built the track; the framing component on the same object starts from there.
#pragma once

#include "engine/component.hpp"

namespace crowdhop {

class BehindTheFinish : public engine::Component {
 public:
  float distanceAhead = 80.0f;  // from the camera at the finish, along the track
  float cameraOffsetZ = 0.0f;   // camera z minus leader z
  float height = 0.0f;          // the backdrop's origin height

  void onCreate() override;
};

}  // namespace crowdhop
