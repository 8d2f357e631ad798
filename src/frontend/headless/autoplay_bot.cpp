// The bot's choices and its finger.
#include "frontend/headless/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/scene_management.hpp"
#include "motion/bounce_movement.hpp"

namespace crowdhop {
namespace {

using engine::InputFrame;
using engine::SceneObject;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

// The crowd a gate leaves behind when the front ball lands on it.
double crowdAfter(const SceneObject& platform, int crowd) {
  const auto* gate = platform.getComponent<SpawnBallOnCollision>();
  if (!gate) return crowd;
  const int m = gate->multiplier;
  if (m >= 2) return static_cast<double>(crowd) * m;
  if (m <= -1) {
    const int left = crowd + m;
    return left <= 0 ? -1.0 : left;  // losing the whole crowd is the worst outcome
  }
  return crowd;
}

// A visible result screen's button, if any.
engine::ScreenElement* resultButton(SceneObject* const (&buttons)[2]) {
  for (SceneObject* b : buttons) {
    if (b && !b->destroyed() && b->activeInHierarchy()) {
      if (auto* el = b->getComponent<engine::ScreenElement>(); el && el->onClick) return el;
    }
  }
  return nullptr;
}

}  // namespace

float AutoplayBot::chooseX(SceneObject& listed, int crowd) {
  float x = listed.position().x;
  const auto* gate = listed.getComponent<SpawnBallOnCollision>();
  if (gate && gate->pairedPlatform && crowdAfter(*gate->pairedPlatform, crowd) > crowdAfter(listed, crowd))
    x = gate->pairedPlatform->position().x;
  return x;
}

InputFrame AutoplayBot::next(engine::Engine& e, int screenWidth, int screenHeight) {
  InputFrame f;
  f.screenWidth = screenWidth;
  f.screenHeight = screenHeight;
  const Vec2 centre{static_cast<float>(screenWidth) * 0.5f, static_cast<float>(screenHeight) * 0.3f};

  // A new attempt: lift the finger and give the scene a few frames before pressing.
  if (e.scenes().loadCount() != lastLoad_) {
    lastLoad_ = e.scenes().loadCount();
    leader_ = e.scene().find("Player");
    buttons_[0] = e.scene().find("NextLevelButton");
    buttons_[1] = e.scene().find("RetryButton");
    settle_ = 10;
    if (finger_ == Finger::Down) {
      finger_ = Finger::Up;
      f.touches.push_back(Touch{0, TouchPhase::Ended, last_});
      return f;
    }
  }
  if (settle_ > 0) {
    --settle_;
    if (finger_ == Finger::Down) f.touches.push_back(Touch{0, TouchPhase::Stationary, last_});
    return f;
  }

  // A result screen: lift the finger, then press its button.
  if (engine::ScreenElement* button = resultButton(buttons_)) {
    if (finger_ == Finger::Down) {
      finger_ = Finger::Up;
      f.touches.push_back(Touch{0, TouchPhase::Ended, last_});
      settle_ = 20;
      return f;
    }
    const Vec2 at = e.ui().rectOf(*button, screenWidth, screenHeight).centre;
    f.touches.push_back(Touch{1, TouchPhase::Began, at});
    f.clicks.push_back(at);
    ++presses_;
    settle_ = 5;
    return f;
  }

  if (finger_ == Finger::Up) {
    // Waiting for the first press, or between results: put the finger down at the centre.
    if (SceneManagement::toogleVictoryCanvas || SceneManagement::toogleGameOverCanvas) return f;
    finger_ = Finger::Down;
    start_ = last_ = centre;
    f.touches.push_back(Touch{0, TouchPhase::Began, centre});
    ++presses_;
    return f;
  }

  // Steering: the drag offset from the start, 50 pixels per world unit, aims the leader.
  float targetX = 0.0f;
  const ObjectList& track = BounceMovement::platformStaticList;
  auto* leader = leader_ ? leader_->getComponent<BounceMovement>() : nullptr;
  if (track && leader && !track->empty()) {
    const auto index = static_cast<size_t>(std::clamp<int32_t>(leader->nextTarget, 0,
                                                               static_cast<int32_t>(track->size()) - 1));
    const ObjectList& crowdList = BallList::staticBallList;
    const int crowd = crowdList ? static_cast<int>(crowdList->size()) : 0;
    if (SceneObject* target = (*track)[index]) targetX = chooseX(*target, crowd);
  }
  const float maxDrag = std::min(start_.x, static_cast<float>(screenWidth) - start_.x);
  const float dx = std::clamp(targetX * 50.0f, -maxDrag, maxDrag);
  const Vec2 pos{start_.x + dx, start_.y};
  const bool moved = pos.x != last_.x || pos.y != last_.y;
  last_ = pos;
  f.touches.push_back(Touch{0, moved ? TouchPhase::Moved : TouchPhase::Stationary, pos});
  return f;
}

}  // namespace crowdhop
