// A run as a file: the format version, the game version, the seed, the digest of the designer
// values, the stored level the run started from, and every frame's input and real frame time.
// Played back on the same build and designer data, it reproduces the run's log lines and trace
// byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/file_write.hpp"
#include "engine/input.hpp"
#include "engine/time.hpp"
#include "frontend/core/input_source.hpp"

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
  uint64_t frameCount() const;  // at most the largest 64-bit number
};

// A replay file may not be larger than this; however large it is, playing it holds only a line
// or two of it in memory.
inline constexpr std::size_t kReplayMaxBytes = 256u * 1024u * 1024u;
// The frame times a replay holds: from 0 to the longest frame a frontend hands the engine.
inline constexpr double kReplayMaxFrameSeconds = engine::Time::kMaxFrameSeconds;
// One frame line is at most this long (64 touches and 64 clicks take some 6,000 bytes).
inline constexpr std::size_t kReplayMaxLineBytes = 16 * 1024;
// An "x N" line repeats the frame above it N times, N from 1 to this; a longer run of equal
// frames is written as the frame again with its own repeat line.
inline constexpr uint64_t kReplayMaxRepeat = uint64_t{1} << 40;

std::string replayHeaderText(const ReplayHeader& h);
std::string replayFrameText(const ReplayFrame& f);

// Reads a replay line by line, the header first, then its runs of frames. Whole texts and files
// streamed while they play are read by it alike, so they agree on what a replay is; the writers
// above write only what it reads back to the same frames.
class ReplayParser {
 public:
  // One line without its line end; an error is one line naming the line's number.
  std::optional<std::string> feed(std::string_view line);
  // The text ended without an "end" line (a crash cut it off): its last whole frame counts.
  std::optional<std::string> finish();
  bool headerRead() const { return expect_ == Expect::frames; }
  bool ended() const { return ended_; }
  const ReplayHeader& header() const { return header_; }
  // A run is complete once the line after it has been read, or at the end.
  std::optional<ReplayRun> takeRun();
  std::size_t lineNumber() const { return line_; }

 private:
  enum class Expect { magic, version, seed, data, level, frames };
  std::string fail(const std::string& what) const;

  Expect expect_ = Expect::magic;
  ReplayHeader header_;
  std::size_t line_ = 0;
  bool ended_ = false;
  std::optional<ReplayRun> open_;  // the run being read: its frame, and its repeat once read
  bool openRepeated_ = false;
  std::optional<ReplayRun> ready_;  // the last complete run, until taken
};

// A file cut off by a crash still plays up to its last whole frame. Errors are one line.
std::variant<Replay, std::string> parseReplay(std::string_view text);

// Where the frames of a replay come from while it plays.
class ReplayRunSource {
 public:
  virtual ~ReplayRunSource() = default;
  // The next run; none at the end (or after an error).
  virtual std::optional<ReplayRun> next() = 0;
  // Empty, or the one line saying why the runs stopped early.
  virtual std::string error() const { return {}; }
};

// A replay file: read through once when opened, so a damaged one is refused before play begins,
// then read again run by run as it plays.
class ReplayFile final : public ReplayRunSource {
 public:
  ~ReplayFile() override;
  // Only a regular file of at most kReplayMaxBytes; errors are one line naming the path.
  static std::variant<std::unique_ptr<ReplayFile>, std::string> open(const std::string& path);
  const ReplayHeader& header() const { return header_; }
  uint64_t frameCount() const { return frames_; }
  std::optional<ReplayRun> next() override;
  std::string error() const override { return error_; }

 private:
  ReplayFile() = default;
  class Lines;
  // Reads the file from its start, handing each run to `run` until the end or an error.
  std::optional<std::string> pass(ReplayParser& parser, Lines& lines);

  int fd_ = -1;
  std::string path_;
  ReplayHeader header_;
  uint64_t frames_ = 0;
  std::unique_ptr<Lines> lines_;  // the play pass
  ReplayParser parser_;
  std::string error_;
};

// Writes every frame the engine runs to a file, as the frame begins.
class ReplayRecorder {
 public:
  // Returns false (with a one-line error) when the file cannot be written; only a regular file
  // (or a new one) is.
  bool open(const std::string& path, const ReplayHeader& header, std::string& error);
  void attach(engine::Engine& engine);
  // Ends the file; false when a write failed on the way.
  bool finish(engine::Engine& engine);

 private:
  void flushRepeats();

  engine::OutputFile out_;
  std::string last_;
  uint64_t repeats_ = 0;
};

// Hands the recorded frames to a frontend one by one.
class ReplayInput : public frontend::InputSource {
 public:
  explicit ReplayInput(std::vector<ReplayRun> runs);
  explicit ReplayInput(std::unique_ptr<ReplayRunSource> source);
  engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) override;
  std::optional<double> frameSeconds() const override;
  bool exhausted() const override { return !run_; }
  // Empty, or why the frames stopped before the recording's end (the file changed meanwhile).
  std::string error() const { return source_->error(); }

 private:
  void advance();

  std::unique_ptr<ReplayRunSource> source_;
  std::optional<ReplayRun> run_;  // the run the next frame comes from
  uint64_t taken_ = 0;            // frames of that run handed out
  std::optional<double> lastSeconds_;
};

}  // namespace crowdhop::app
