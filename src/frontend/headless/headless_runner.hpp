// The headless frontend: fixed 1/60 s frames, input from a script or the autoplay bot, no window
// and no sound device. It counts level attempts, stops after the requested number of results,
// writes the optional per-frame trace, and never hangs: an attempt that reaches no result within
// its limit ends the run with exit code 1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "frontend/input_source.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop {

struct HeadlessOptions {
  int attempts = 1;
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
  // Call after every frame. Returns true in the frame in which an attempt's result became final
  // (its result screen shows, or in interface-off mode a moment after the result).
  bool update();
  int finishedAttempts() const { return finished_; }
  // Game and real seconds since the current attempt began.
  double attemptGameSeconds() const;
  double attemptRealSeconds() const;

 private:
  engine::Engine& engine_;
  scenes::GameProbe game_;
  long long load_ = -1;
  double startGame_ = 0, startReal_ = 0, resultReal_ = -1;
  bool counted_ = false;
  bool hadResult_ = false;
  int finished_ = 0;
};

int runHeadless(engine::Engine& engine, InputSource* input, const HeadlessOptions& options,
                std::ostream& err);

}  // namespace crowdhop
