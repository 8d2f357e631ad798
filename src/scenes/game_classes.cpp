// The list of class constructions.
#include "scenes/game_classes.hpp"

#include "crowd/ball_list.hpp"
#include "crowd/on_collide_pos_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "flow/bgm.hpp"
#include "flow/keep_variables.hpp"
#include "flow/scene_management.hpp"
#include "level/platform_generator.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"

namespace crowdhop::scenes {

std::vector<void (*)()> gameClassConstructors() {
  return {&KeepVariables::constructClass,
          &SceneManagement::constructClass,
          &BGM::constructClass,
          &PlatformGenerator::constructClass,
          &BounceMovement::constructClass,
          &CameraMove::constructClass,
          &SpawnBallOnCollision::constructClass,
          &BallList::constructClass,
          &OnCollidePosList::constructClass};
}

void constructGameClasses() {
  for (auto f : gameClassConstructors()) f();
}

}  // namespace crowdhop::scenes
