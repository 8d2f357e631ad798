// The autoplay bot: plays through the same touch input a finger would make. It presses to start,
// keeps one finger down and drags it sideways to steer the leader onto the platform of each row
// whose gate is best for the crowd, and presses Retry or Next Level once a result screen shows.
// With a skill other than perfect it plays like a person: late, and off the platform's centre.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/math.hpp"
#include "frontend/core/input_source.hpp"
#include "run/headless/bot_skill.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::headless {

class AutoplayBot final : public frontend::InputSource {
 public:
  AutoplayBot() = default;
  // A bot of `skill`, its aim drawn from a stream seeded from the run's `seed`.
  AutoplayBot(BotSkill skill, uint64_t seed);

  engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) override;

  // The x the bot steers to for a track list entry, given the crowd size: the listed platform or
  // its pair partner, whichever leaves the larger crowd after its gate.
  static float chooseX(const scenes::ProbedTarget& target, int crowd);
  long long presses() const { return presses_; }

 private:
  enum class Finger { Up, Down };
  Finger finger_ = Finger::Up;
  engine::Vec2 start_;
  engine::Vec2 last_;
  long long presses_ = 0;
  long long lastLoad_ = -1;
  // The probe of the engine the bot last played on.
  std::optional<scenes::GameProbe> game_;
  const engine::Engine* gameEngine_ = nullptr;
  int settle_ = 0;                   // frames to wait after a load or a press before the next press
  std::optional<PersonAim> person_;  // none: the perfect bot
};

}  // namespace crowdhop::headless
