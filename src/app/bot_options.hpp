// The bot's skill from the command line: a named skill (perfect unless --bot-skill names another),
// with --bot-reaction and --bot-aim-error overriding its values one by one.
#pragma once

#include "app/options.hpp"
#include "run/headless/attempt_json.hpp"

namespace crowdhop::app {

// The skill is named "custom" once a value has been given by number.
headless::BotInfo botOf(const Options& o);

}  // namespace crowdhop::app
