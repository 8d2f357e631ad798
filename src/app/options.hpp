// The command line of crowdhop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace crowdhop::app {

struct Options {
  bool headless = false;
  bool autoplay = false;
  int attempts = 1;
  bool attemptsGiven = false;
  std::optional<uint64_t> seed;
  std::optional<std::string> dataDir;
  std::optional<std::string> sceneData;
  std::optional<std::string> tracePath;
  std::optional<std::string> dumpTrack;
  std::optional<int32_t> level;  // the track's level (--dump-track, --track-picture) or a run's
  double attemptLimitSeconds = 600.0;
  std::optional<std::string> screenshot;
  int frames = 180;
  bool framesGiven = false;
  std::optional<std::string> recordPath;    // --record: write the run as a replay
  std::optional<std::string> replayPath;    // --replay: play a recorded run back
  std::optional<std::string> summaryPath;   // --summary: one JSON line per attempt
  bool traceEvents = false;                 // --trace-events: attempts and gates in the trace
  std::optional<std::string> trackPicture;  // --track-picture: the track as SVG or PNG
  std::optional<std::string> botSkill;      // --bot-skill: a named skill of the bot
  std::optional<double> botReactionMs;      // --bot-reaction
  std::optional<double> botAimError;        // --bot-aim-error
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;  // one line
};

std::variant<Options, UsageError> parseOptions(const std::vector<std::string>& args);
// The help of the program named `program`; a build without the window frontend leaves out what
// only the window does.
std::string usageText(const std::string& program, bool withWindow);

// The user's data folder for the game: $XDG_DATA_HOME/crowdhop, else ~/.local/share/crowdhop.
std::string defaultDataDir();

}  // namespace crowdhop::app
