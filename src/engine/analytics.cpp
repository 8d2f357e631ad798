// The JSON Lines analytics sink.
#include "engine/analytics.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/log.hpp"
#include "engine/float_text.hpp"

namespace crowdhop::engine {
namespace {

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string formatScore(float score) {
  if (!std::isfinite(score)) return "null";  // JSON has no NaN or infinity
  std::string s = shortestText(score);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void JsonLinesAnalytics::gameStarted(const std::string& level) {
  append("{\"event\":\"gameStarted\",\"level\":" + jsonString(level) + "}");
}

void JsonLinesAnalytics::gameFinished(bool levelComplete, float score, const std::string& level) {
  append(std::string("{\"event\":\"gameFinished\",\"levelComplete\":") +
         (levelComplete ? "true" : "false") + ",\"score\":" + formatScore(score) +
         ",\"level\":" + jsonString(level) + "}");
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
