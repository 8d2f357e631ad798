// What a run writes beside the game's log: the per-frame trace (--trace, with --trace-events the
// attempt and gate events between its lines) and the summary, one line per attempt (--summary).
// Both frontends and replays set them up here, before the run's first frame.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/file_write.hpp"
#include "run/headless/attempt_json.hpp"
#include "run/headless/attempt_log.hpp"
#include "run/headless/trace_writer.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::headless {

struct RunOutputOptions {
  std::string tracePath;  // empty: no trace
  bool traceEvents = false;
  std::string summaryPath;  // empty: no summary; "-": standard output
  uint64_t seed = 0;
  std::optional<BotInfo> bot;  // none: a person or a replay plays
};

class RunOutputs {
 public:
  RunOutputs() = default;
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Opens the files and starts watching; a file that cannot be opened is one line on `err` and
  // false. `out` is standard output, for a summary to "-".
  bool start(engine::Engine& engine, const RunOutputOptions& options, std::ostream& out,
             std::ostream& err);
  // Writes the attempt under way (`ending` when it has no result yet) and closes the files; a
  // failed write is one line on `err` and false.
  bool finish(RunEnding ending, std::ostream& err);

 private:
  RunOutputOptions options_;
  TraceWriter trace_;
  std::unique_ptr<AttemptLog> log_;
  void writeSummary(const std::string& line);

  engine::OutputFile summaryFile_;      // the summary in a file
  std::ostream* summaryOut_ = nullptr;  // or on standard output
  bool summary_ = false;
  bool started_ = false;
};

}  // namespace crowdhop::headless
