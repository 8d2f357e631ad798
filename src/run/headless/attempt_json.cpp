// Attempt records and gate landings as JSON lines.
#include "run/headless/attempt_json.hpp"

#include <cmath>

#include "engine/float_text.hpp"

namespace crowdhop::headless {
namespace {

// Writes into the object it is given, so a gate in an attempt's list and a gate event carry the
// same keys. The landing's frame is not among them; gateEvent adds it.
void putGate(engine::Json& j, const GateLanding& g) {
  j["row"] = g.row;
  j["value"] = g.value;
  j["partner"] = g.partner;
  j["x"] = g.x;
  j["before"] = g.before;
  j["after"] = g.after;
}

// Adds to `j` without clearing it, which lets attemptEndEvent set its event key first. Values that
// are missing are written as null, so the keys stay the same from attempt to attempt.
void putAttempt(engine::Json& j, const AttemptRecord& a, const std::optional<BotInfo>& bot) {
  j["level"] = a.level;
  j["seed"] = a.seed;
  j["attempt"] = a.attempt;
  if (bot) {
    engine::Json b;
    b["skill"] = bot->skill;
    // Rounded to whole milliseconds: a reaction of 0.45 s is written as 450.
    b["reactionMs"] = std::lround(bot->values.reactionSeconds * 1000.0);
    b["aimError"] = bot->values.aimError;
    j["bot"] = b;
  } else {
    j["bot"] = nullptr;
  }
  j["rows"] = a.rows;
  j["result"] = attemptResultName(a.result);
  j["peakCrowd"] = a.peakCrowd;
  j["saved"] = a.saved;
  j["score"] = a.score;
  j["along"] = a.along;
  j["frames"] = a.frames;
  j["leaderAtEnd"] = {a.leaderAtEnd.x, a.leaderAtEnd.y, a.leaderAtEnd.z};
  // Null marks an attempt without a measured count, which a 0 would hide.
  if (a.countSeconds)
    j["countSeconds"] = *a.countSeconds;
  else
    j["countSeconds"] = nullptr;
  engine::Json gates = engine::Json::array();
  for (const GateLanding& g : a.gates) {
    engine::Json one = engine::Json::object();
    putGate(one, g);
    gates.push_back(std::move(one));
  }
  j["gates"] = std::move(gates);
}

}  // namespace

engine::Json attemptJson(const AttemptRecord& attempt, const std::optional<BotInfo>& bot) {
  engine::Json j = engine::Json::object();
  putAttempt(j, attempt, bot);
  return j;
}

engine::Json attemptStartEvent(const AttemptRecord& a) {
  engine::Json j;
  j["event"] = "attemptStart";
  j["attempt"] = a.attempt;
  j["level"] = a.level;
  j["seed"] = a.seed;
  j["rows"] = a.rows;
  return j;
}

// `after` holds its real value only once the log has settled the gate, at the next landing or the
// attempt's end, so `frame` can lie well before the event.
engine::Json gateEvent(const AttemptRecord& a, const GateLanding& g) {
  engine::Json j;
  j["event"] = "gate";
  j["attempt"] = a.attempt;
  j["frame"] = g.frame;
  putGate(j, g);
  return j;
}

engine::Json attemptEndEvent(const AttemptRecord& attempt, const std::optional<BotInfo>& bot) {
  engine::Json j;
  j["event"] = "attempt";
  putAttempt(j, attempt, bot);
  return j;
}

std::string jsonLine(const engine::Json& doc) {
  engine::JsonLayout layout;
  // Nine significant digits are enough to read a 32-bit float back exactly.
  layout.floatText = engine::nineDigitText;
  return engine::jsonText(doc, layout);
}

}  // namespace crowdhop::headless
