// HapticCues: vibration requests from what the run does.
#include "flow/haptic_cues.hpp"

#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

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
  const ObjectList& list = BallListState::staticBallList;
  const size_t crowd = list ? list->size() : 0;
  const bool subtracting = SpawnBallOnCollisionData::decreaseInProgress;
  const bool victory = SceneManagementState::toogleVictoryCanvas;
  const bool gameOver = SceneManagementState::toogleGameOverCanvas;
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
