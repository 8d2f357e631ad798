// How a person plays, for the autoplay bot: a reaction delay between the leader's launch towards a
// new platform and the finger's move, and an aim that lands off the chosen platform's centre by a
// random offset. The offsets come from a random stream of the bot's own, seeded from the run's
// seed: the game's draws, and with them the track of a seed, stay as they are whoever plays, and
// the same seed and skill play the same attempt again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/random.hpp"

namespace crowdhop::headless {

struct BotSkill {
  double reactionSeconds = 0.0;  // real time from a new target to the finger's move
  float aimError = 0.0f;         // standard deviation of the aim's offset across the track
  // No delay and no error: the bot plays as it always has.
  bool perfect() const { return reactionSeconds <= 0.0 && aimError <= 0.0f; }
};

// The named skills of --bot-skill. The figures are assumptions about people, with their sources
// in docs/tuning.md.
struct NamedBotSkill {
  const char* name;
  BotSkill skill;
};
std::span<const NamedBotSkill> botSkills();
const NamedBotSkill* findBotSkill(std::string_view name);
// The names, for messages: "perfect, expert, casual, novice".
std::string botSkillNames();

// The person's finger: when the leader is launched towards a new track entry, it keeps its aim for
// the reaction delay, then aims at the bot's choice for that entry plus a fresh offset drawn from
// a normal distribution of the skill's aim error.
class PersonAim {
 public:
  PersonAim(BotSkill skill, uint64_t seed);
  // The x to steer for at real time `now` (seconds), given the track entry the leader heads for
  // and the x the perfect bot would choose for it now.
  float aim(double now, int32_t target, float choice);
  // A new attempt: the finger starts again from the centre line.
  void reset();

 private:
  float offset();

  BotSkill skill_;
  engine::Pcg32 random_;
  int32_t target_ = -1;
  double decideAt_ = 0.0;
  bool decided_ = true;
  float aim_ = 0.0f;
};

}  // namespace crowdhop::headless
