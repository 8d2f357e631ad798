// A run as a file: the format version, the game version, the seed, the digest of the designer
// values, the stored level the run started from, and every frame's input and real frame time.
// Played back on the same build and designer data, it reproduces the run's log lines and trace
// byte for byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input.hpp"
#include "frontend/input_source.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::app {

struct ReplayFrame {
  double seconds = 0.0;
  engine::InputFrame input;
};

// Frames in a row with the same input and time are kept once, with their number.
struct ReplayRun {
  ReplayFrame frame;
  uint64_t count = 1;
};

struct ReplayHeader {
  std::string gameVersion;
  uint64_t seed = 0;
  std::string dataDigest;
  std::optional<int32_t> startLevel;  // none: nothing was stored
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayRun> runs;
  uint64_t frameCount() const;
};

// A replay file may not be larger than this.
inline constexpr std::size_t kReplayMaxBytes = 256u * 1024u * 1024u;

std::string replayHeaderText(const ReplayHeader& h);
std::string replayFrameText(const ReplayFrame& f);
// A file cut off by a crash still plays up to its last whole frame. Errors are one line.
std::variant<Replay, std::string> parseReplay(std::string_view text);
std::variant<Replay, std::string> loadReplay(const std::string& path);

// Writes every frame the engine runs to a file, as the frame begins.
class ReplayRecorder {
 public:
  // Returns false (with a one-line error) when the file cannot be written.
  bool open(const std::string& path, const ReplayHeader& header, std::string& error);
  void attach(engine::Engine& engine);
  // Ends the file; false when a write failed on the way.
  bool finish(engine::Engine& engine);

 private:
  void flushRepeats();

  std::ofstream out_;
  std::string last_;
  uint64_t repeats_ = 0;
};

// Hands the recorded frames to a frontend one by one.
class ReplayInput : public InputSource {
 public:
  explicit ReplayInput(std::vector<ReplayRun> runs);
  engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) override;
  std::optional<double> frameSeconds() const override;
  bool exhausted() const override { return run_ >= runs_.size(); }

 private:
  void skipEmptyRuns();

  std::vector<ReplayRun> runs_;
  std::size_t run_ = 0;  // the run the next frame comes from
  uint64_t taken_ = 0;   // frames of that run handed out
  std::optional<double> lastSeconds_;
};

}  // namespace crowdhop::app
