// The JSON Lines analytics sink.
#include "engine/analytics.hpp"

#include <cmath>
#include <string>

#include "engine/file_write.hpp"
#include "engine/float_text.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::engine {
namespace {

// The only floating-point number of an event is its score.
std::string scoreText(double v) {
  return formatScore(static_cast<float>(v));
}

std::string eventText(const Json& event) {
  JsonLayout layout;
  layout.floatText = scoreText;
  return jsonText(event, layout);
}

}  // namespace

std::string formatScore(float score) {
  if (!std::isfinite(score)) return "null";  // JSON has no NaN or infinity
  std::string s = shortestText(score);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string gameStartedJson(const std::string& level) {
  Json event;
  event["event"] = "gameStarted";
  event["level"] = level;
  return eventText(event);
}

std::string gameFinishedJson(bool levelComplete, float score, const std::string& level) {
  Json event;
  event["event"] = "gameFinished";
  event["levelComplete"] = levelComplete;
  event["score"] = score;
  event["level"] = level;
  return eventText(event);
}

void JsonLinesAnalytics::gameStarted(const std::string& level) {
  append(gameStartedJson(level));
}

void JsonLinesAnalytics::gameFinished(bool levelComplete, float score, const std::string& level) {
  append(gameFinishedJson(levelComplete, score, level));
}

// Opened for each event, so the file may be moved or removed between attempts; a FIFO or a
// device in its place is refused without waiting on it. After one failure the run plays on
// without the file, as its one warning says.
void JsonLinesAnalytics::append(const std::string& line) {
  if (warned_) return;
  OutputFile f;
  std::string why;
  bool ok = f.open(path_, OutputFile::Mode::append, why);
  if (ok) {
    f.write(line + "\n");
    ok = f.close();
    if (!ok) why = f.failure();
  }
  if (!ok) {
    log_.warn("analytics: cannot write " + pathForMessage(path_) + " (" + why +
              "); events are dropped");
    warned_ = true;
  }
}

}  // namespace crowdhop::engine
