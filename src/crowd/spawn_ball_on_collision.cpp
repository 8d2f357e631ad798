// SpawnBallOnCollision: gate behaviour.
#include "crowd/spawn_ball_on_collision.hpp"

namespace crowdhop {

void SpawnBallOnCollision::constructClass() {
  instance = nullptr;
  decreaseInProgress = false;
}

}  // namespace crowdhop
