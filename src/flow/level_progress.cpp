// LevelProgress: the leader's way along the track and the bar that shows it.
#include "flow/level_progress.hpp"

#include <algorithm>

#include "engine/object.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

float LevelProgress::along(const ObjectList& track, engine::Vec3 p) {
  if (!track || track->size() < 2 || !track->front() || !track->back()) return 0.0f;
  const float from = track->front()->position().z;
  const float to = track->back()->position().z;
  if (!(to - from > 0.0f)) return 0.0f;
  return std::clamp((p.z - from) / (to - from), 0.0f, 1.0f);
}

void LevelProgress::onFirstFrame() {
  best_ = 0.0f;
  placeFill();
}

void LevelProgress::onFrame() {
  if (SceneManagementState::toogleVictoryCanvas && !SceneManagementState::toogleGameOverCanvas) {
    best_ = 1.0f;
  } else if (!SceneManagementState::toogleGameOverCanvas && leader) {
    // After a game over the leader may fly on while it falls; that is not progress.
    best_ = std::max(best_, along(BounceMovementState::platformStaticList, leader->position()));
  }
  placeFill();
}

void LevelProgress::placeFill() {
  if (!barFill) return;
  const float w = barWidth * best_;
  barFill->size.x = w;
  barFill->offset.x = barLeft + w * 0.5f;
}

}  // namespace crowdhop
