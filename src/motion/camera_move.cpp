// CameraMove: the follow camera.
#include "motion/camera_move.hpp"

#include "engine/object.hpp"

namespace crowdhop {
namespace {

// The camera rides this much above the height it started at, whatever the followed ball does.
constexpr float kHeightLift = 0.72f;

}  // namespace

void CameraMove::onFirstFrame() {
  stopFollow = false;
  if (player) offset = object().position() - player->position();
}

void CameraMove::onAfterFrame() {
  if (!player) return;
  const engine::Vec3 p = player->position();
  if (followY) {
    object().setPosition(p + offset);
  } else if (!stopFollow) {
    object().setPosition({p.x + offset.x, offset.y + kHeightLift, p.z + offset.z});
  }
}

}  // namespace crowdhop
