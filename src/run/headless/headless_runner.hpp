// The headless frontend: fixed 1/60 s frames, input from a script or the autoplay bot, no window
// and no sound device. It counts level attempts, stops after the requested number of results,
// writes the optional per-frame trace, and never hangs: an attempt that reaches no result within
// its limit (in game time, real time or frames) ends the run with exit code 1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "frontend/core/input_source.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::headless {

// The attempt limit also counts frames, this many per second of it, so frames that add no time
// (a replay may hold frame times of 0) end as well; no display shows frames this fast.
inline constexpr double kAttemptLimitFramesPerSecond = 1000.0;

struct HeadlessOptions {
  int attempts = 1;
  // The run ends with the input (a replay's last frame), not after a number of results.
  bool untilInputEnds = false;
  double attemptLimitSeconds = 600.0;  // of game time (and of real time, for a game left paused)
  std::string tracePath;               // empty: no trace
  uint64_t seed = 0;                   // reported when an attempt runs out of time
  int screenWidth = 540;
  int screenHeight = 960;
};

// Watches the game's state frame by frame to tell attempts and their results apart; shared by
// both frontends.
class AttemptTracker {
 public:
  explicit AttemptTracker(engine::Engine& engine) : engine_(engine), game_(engine) {}
  // Call after every frame. Returns true in the frame in which an attempt's result became final:
  // its result screen shows, or, with the interface off (no screens), its finish log has gone
  // out.
  bool update();
  int finishedAttempts() const { return finished_; }
  // Game and real seconds, and frames, since the current attempt began.
  double attemptGameSeconds() const;
  double attemptRealSeconds() const;
  long long attemptFrames() const;
  // The current attempt has run past the limit in game time, real time or frames.
  bool pastLimit(double limitSeconds) const;

 private:
  engine::Engine& engine_;
  scenes::GameProbe game_;
  long long load_ = -1;
  double startGame_ = 0, startReal_ = 0;
  long long startFrame_ = 0;
  bool counted_ = false;
  int finished_ = 0;
};

// The one line saying that the current attempt ran past its limit.
std::string attemptLimitMessage(const AttemptTracker& tracker, const scenes::GameProbe& game,
                                double limitSeconds, uint64_t seed);

int runHeadless(engine::Engine& engine, frontend::InputSource* input,
                const HeadlessOptions& options, std::ostream& err);

}  // namespace crowdhop::headless
