// CrowdCount: the crowd's size over its front ball.
#include "crowd/crowd_count.hpp"

#include <algorithm>
#include <cstdint>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

engine::SceneObject* frontBall() {
  const ObjectList& list = BallListState::staticBallList;
  return list && !list->empty() ? list->front() : nullptr;
}

}  // namespace

float CrowdCount::popScale(float seconds) {
  const float t = std::clamp(seconds / kPopSeconds, 0.0f, 1.0f);
  return 1.0f + kPopGrowth * (1.0f - t) * (1.0f - t);
}

void CrowdCount::onFirstFrame() {
  if (engine::SceneObject* ball = frontBall()) baseHeight_ = ball->position().y;
  follow();
}

// After the follower chain has moved the crowd in this physics step (the count stands later in
// the scene than the leader), so the bubble is drawn between the same two steps as the ball.
void CrowdCount::onPhysicsStep() {
  follow();
}

void CrowdCount::follow() {
  if (const engine::SceneObject* ball = frontBall()) {
    const engine::Vec3 p = ball->position();
    object().setPosition({p.x, baseHeight_ + lift, p.z});
  }
}

void CrowdCount::onFrame() {
  if (!label) return;
  const ObjectList& list = BallListState::staticBallList;
  const size_t n = list ? list->size() : 0;
  engine::SceneObject& bubble = label->object();
  // The finish's counter shows the balls that arrive; the bubble has said its part by then.
  const bool show = n > 0 && SceneManagementState::totalScore == 0;
  bubble.setActive(show);
  if (!show) return;
  follow();
  if (n != shown_ || !counted_) {
    label->text = intText(static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)));
    if (counted_) popAge_ = 0.0f;  // the first number of an attempt comes without a pop
    shown_ = n;
    counted_ = true;
  } else {
    popAge_ = std::min(kPopSeconds, popAge_ + engine().time().unscaledDeltaTime());
  }
  const float s = popScale(popAge_);
  bubble.setLocalScale({s, s, s});
}

}  // namespace crowdhop
