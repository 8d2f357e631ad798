// The bot's skill from the options.
#include "app/bot_options.hpp"

#include "run/headless/bot_skill.hpp"

namespace crowdhop::app {

headless::BotInfo botOf(const Options& o) {
  headless::BotInfo bot;
  const headless::NamedBotSkill* named = headless::findBotSkill(o.botSkill.value_or("perfect"));
  bot.skill = named ? named->name : "perfect";
  if (named) bot.values = named->skill;
  // Must follow the named skill's values, which would otherwise overwrite it. 250 ms becomes 0.25
  // s, and a value not given by number keeps what the named skill set.
  if (o.botReactionMs) bot.values.reactionSeconds = *o.botReactionMs / 1000.0;
  if (o.botAimError) bot.values.aimError = static_cast<float>(*o.botAimError);
  if (o.botReactionMs || o.botAimError) bot.skill = "custom";
  return bot;
}

}  // namespace crowdhop::app
