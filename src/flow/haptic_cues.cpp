// HapticCues: vibration requests from what the run does.
#include "flow/haptic_cues.hpp"

#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/scene_management.hpp"

namespace crowdhop {

const std::vector<int>& HapticCues::multiplyPattern() {
  static const std::vector<int> p{18};
  return p;
}
const std::vector<int>& HapticCues::subtractPattern() {
  static const std::vector<int> p{40, 60, 40};
  return p;
}
const std::vector<int>& HapticCues::victoryPattern() {
  static const std::vector<int> p{60, 50, 60, 50, 220};
  return p;
}
const std::vector<int>& HapticCues::gameOverPattern() {
  static const std::vector<int> p{320};
  return p;
}

void HapticCues::onFirstFrame() {
  look(false);
}

void HapticCues::onFrame() {
  look(true);
}

void HapticCues::look(bool announce) {
  const ObjectList& list = BallList::staticBallList;
  const size_t crowd = list ? list->size() : 0;
  const bool subtracting = SpawnBallOnCollision::decreaseInProgress;
  const bool victory = SceneManagement::toogleVictoryCanvas;
  const bool gameOver = SceneManagement::toogleGameOverCanvas;
  if (announce) {
    engine::Haptics& haptics = engine().haptics();
    // Only a gate adds balls; a subtraction shows at once in its flag, while the crowd list
    // shortens only once its last ball is hidden.
    if (crowd > crowd_) haptics.vibrate(multiplyPattern());
    if (subtracting && !subtracting_) haptics.vibrate(subtractPattern());
    if (victory && !victory_) haptics.vibrate(victoryPattern());
    if (gameOver && !gameOver_) haptics.vibrate(gameOverPattern());
  }
  crowd_ = crowd;
  subtracting_ = subtracting;
  victory_ = victory;
  gameOver_ = gameOver;
}

}  // namespace crowdhop
