// BehindTheFinish: the backdrop's place at the end of the track.
#include "scenes/behind_the_finish.hpp"

#include "engine/object.hpp"
#include "motion/bounce_movement.hpp"

namespace crowdhop {

void BehindTheFinish::onCreate() {
  const ObjectList& track = BounceMovement::platformStaticList;
  const float finishZ =
      track && !track->empty() && track->back() ? track->back()->position().z : 0.0f;
  object().setPosition({0.0f, height, finishZ + cameraOffsetZ + distanceAhead});
}

}  // namespace crowdhop
