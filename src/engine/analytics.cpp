// The JSON Lines analytics sink.
#include "engine/analytics.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/float_text.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"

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

void JsonLinesAnalytics::append(const std::string& line) {
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  bool ok = f != nullptr;
  if (f) {
    const std::string l = line + "\n";
    ok = std::fwrite(l.data(), 1, l.size(), f) == l.size();
    ok = (std::fclose(f) == 0) && ok;
  }
  if (!ok && !warned_) {
    log_.warn("analytics: cannot write " + path_ + "; events are dropped");
    warned_ = true;
  }
}

}  // namespace crowdhop::engine
