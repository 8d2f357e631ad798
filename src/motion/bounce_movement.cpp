// BounceMovement: the leader ball and the crowd's follower chain.
#include "motion/bounce_movement.hpp"

namespace crowdhop {

void BounceMovement::constructClass() {
  platformStaticList = newList<engine::SceneObject*>();
  stopFollow = false;
  canMove = false;
}

}  // namespace crowdhop
