// The bot's person-like skills and its aim.
#include "run/headless/bot_skill.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace crowdhop::headless {
namespace {

// The figures and where they come from are in docs/tuning.md; keep the two in step.
constexpr std::array kSkills{
    NamedBotSkill{"perfect", {0.0, 0.0f}},
    NamedBotSkill{"expert", {0.20, 0.25f}},
    NamedBotSkill{"casual", {0.30, 0.5f}},
    NamedBotSkill{"novice", {0.45, 0.9f}},
};

// The bot's stream is seeded from the run's seed mixed with a constant of its own (SplitMix64's
// finaliser), so it shares no state with the game's generator seeded from the same number.
uint64_t botStreamSeed(uint64_t seed) {
  uint64_t z = seed ^ 0x626f742d61696d21ull;  // "bot-aim!"
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

std::span<const NamedBotSkill> botSkills() {
  return kSkills;
}

const NamedBotSkill* findBotSkill(std::string_view name) {
  for (const NamedBotSkill& s : kSkills)
    if (name == s.name) return &s;
  return nullptr;
}

std::string botSkillNames() {
  std::string names;
  for (const NamedBotSkill& s : kSkills) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

PersonAim::PersonAim(BotSkill skill, uint64_t seed) : skill_(skill), random_(botStreamSeed(seed)) {}

void PersonAim::reset() {
  target_ = -1;
  decided_ = true;
  aim_ = 0.0f;
}

float PersonAim::aim(double now, int32_t target, float choice) {
  if (target != target_) {
    target_ = target;
    decideAt_ = now + skill_.reactionSeconds;
    decided_ = false;
  }
  if (!decided_ && now >= decideAt_) {
    decided_ = true;
    aim_ = choice + offset();
  }
  return aim_;
}

// A normal draw by the Box-Muller transform, from two 32-bit draws of the bot's own stream.
float PersonAim::offset() {
  if (skill_.aimError <= 0.0f) return 0.0f;
  const double u1 = (static_cast<double>(random_.next()) + 1.0) / 4294967296.0;  // (0, 1]
  const double u2 = static_cast<double>(random_.next()) / 4294967296.0;          // [0, 1)
  const double n = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  return static_cast<float>(n * static_cast<double>(skill_.aimError));
}

}  // namespace crowdhop::headless
