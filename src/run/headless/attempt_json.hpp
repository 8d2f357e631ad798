// The attempt log as JSON: one line per attempt in the summary (--summary), and the attempt and
// gate events that --trace-events adds to the trace. docs/formats.md describes the fields.
#pragma once

#include <optional>
#include <string>

#include "engine/json_text.hpp"
#include "run/headless/attempt_log.hpp"
#include "run/headless/bot_skill.hpp"

namespace crowdhop::headless {

// Who played: the bot's skill by name ("custom" for values given one by one) and its values.
struct BotInfo {
  std::string skill;
  BotSkill values;
};

// The summary line of an attempt; `bot` is none when a person (or a replay) played.
engine::Json attemptJson(const AttemptRecord& attempt, const std::optional<BotInfo>& bot);
// The trace's events: an attempt begins, a gate was landed on, an attempt ended (its summary).
engine::Json attemptStartEvent(const AttemptRecord& attempt);
engine::Json gateEvent(const AttemptRecord& attempt, const GateLanding& gate);
engine::Json attemptEndEvent(const AttemptRecord& attempt, const std::optional<BotInfo>& bot);

// One line of text, numbers as the trace writes them (nine significant digits).
std::string jsonLine(const engine::Json& doc);

}  // namespace crowdhop::headless
