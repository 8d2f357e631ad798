// The seam to the publisher's analytics kit: the two events the game sends per level attempt.
// The default sink appends JSON Lines to a file in the data folder.
#pragma once

#include <string>
#include <vector>

namespace crowdhop::engine {

class Log;

class AnalyticsKit {
 public:
  virtual ~AnalyticsKit() = default;
  virtual void gameStarted(const std::string& level) = 0;
  virtual void gameFinished(bool levelComplete, float score, const std::string& level) = 0;
};

// Appends {"event":"gameStarted","level":"3"} and
// {"event":"gameFinished","levelComplete":true,"score":12.0,"level":"3"} lines. Only a regular file
// is written: anything else in its place, or a failure to write, is one warning, and play goes
// on without events.
class JsonLinesAnalytics final : public AnalyticsKit {
 public:
  JsonLinesAnalytics(std::string path, Log& log) : path_(std::move(path)), log_(log) {}
  void gameStarted(const std::string& level) override;
  void gameFinished(bool levelComplete, float score, const std::string& level) override;

 private:
  void append(const std::string& line);
  std::string path_;
  Log& log_;
  bool warned_ = false;
};

// Keeps the events in memory, for tests and for runs without a data folder.
class RecordingAnalytics final : public AnalyticsKit {
 public:
  struct Event {
    std::string name;
    std::string level;
    bool levelComplete = false;
    float score = 0.0f;
  };
  void gameStarted(const std::string& level) override { events.push_back({"gameStarted", level}); }
  void gameFinished(bool levelComplete, float score, const std::string& level) override {
    events.push_back({"gameFinished", level, levelComplete, score});
  }
  std::vector<Event> events;
};

// Formats a score the way the JSON sink writes it: shortest exact form, with ".0" for integers.
std::string formatScore(float score);

// The JSON text of each event (one line, without its line break), as every sink sends it.
std::string gameStartedJson(const std::string& level);
std::string gameFinishedJson(bool levelComplete, float score, const std::string& level);

}  // namespace crowdhop::engine
