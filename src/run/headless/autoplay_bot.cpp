// The bot's choices and its finger.
#include "run/headless/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.hpp"
#include "engine/visuals.hpp"

namespace crowdhop::headless {
namespace {

using engine::InputFrame;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

// The crowd a gate leaves behind when the front ball lands on it.
double crowdAfter(const scenes::ProbedPlatform& platform, int crowd) {
  if (!platform.multiplier) return crowd;
  const int m = *platform.multiplier;
  if (m >= 2) return static_cast<double>(crowd) * m;
  if (m <= -1) {
    const int left = crowd + m;
    return left <= 0 ? -1.0 : left;  // losing the whole crowd is the worst outcome
  }
  return crowd;
}

// The main button of the result screen that shows, if any.
const engine::ScreenElement* resultButton(const scenes::GameProbe& game) {
  for (const scenes::ResultButton& b : game.resultButtons())
    if (b.element->onClick) return b.element;
  return nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(BotSkill skill, uint64_t seed) {
  if (!skill.perfect()) person_.emplace(skill, seed);
}

float AutoplayBot::chooseX(const scenes::ProbedTarget& target, int crowd) {
  float x = target.listed.x;
  if (target.partner && crowdAfter(*target.partner, crowd) > crowdAfter(target.listed, crowd))
    x = target.partner->x;
  return x;
}

InputFrame AutoplayBot::next(engine::Engine& e, int screenWidth, int screenHeight) {
  InputFrame f;
  f.screenWidth = screenWidth;
  f.screenHeight = screenHeight;
  const Vec2 centre{static_cast<float>(screenWidth) * 0.5f,
                    static_cast<float>(screenHeight) * 0.3f};

  if (gameEngine_ != &e) {
    game_.emplace(e);
    gameEngine_ = &e;
  }
  const scenes::GameProbe& game = *game_;

  // A new attempt: lift the finger and give the scene a few frames before pressing.
  if (e.scenes().loadCount() != lastLoad_) {
    lastLoad_ = e.scenes().loadCount();
    settle_ = 10;
    if (person_) person_->reset();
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
  if (const engine::ScreenElement* button = resultButton(game)) {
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
    // Waiting for the first press: put the finger down at the centre. Between a result and its
    // screen nothing is pressed, unless the level was lost before it began (no crowd to start
    // with): time then stands still until a press lets the result run its course.
    if (game.hasResult() && game.timeScale() != 0.0f) return f;
    finger_ = Finger::Down;
    start_ = last_ = centre;
    f.touches.push_back(Touch{0, TouchPhase::Began, centre});
    ++presses_;
    return f;
  }

  // Steering: the drag offset from the start, 50 pixels per world unit, aims the leader.
  float targetX = 0.0f;
  if (const std::optional<scenes::ProbedTarget> target = game.leaderTarget()) {
    targetX = chooseX(*target, static_cast<int>(game.crowdSize()));
    if (person_) targetX = person_->aim(e.time().unscaledTime(), target->index, targetX);
  }
  const float maxDrag = std::min(start_.x, static_cast<float>(screenWidth) - start_.x);
  const float dx = std::clamp(targetX * 50.0f, -maxDrag, maxDrag);
  const Vec2 pos{start_.x + dx, start_.y};
  const bool moved = pos.x != last_.x || pos.y != last_.y;
  last_ = pos;
  f.touches.push_back(Touch{0, moved ? TouchPhase::Moved : TouchPhase::Stationary, pos});
  return f;
}

}  // namespace crowdhop::headless
