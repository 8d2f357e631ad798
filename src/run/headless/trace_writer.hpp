// The per-frame trace: one JSON line of game state (frame, game time, time scale, leader
// position, crowd, score, result flags) after every frame's frame steps. Both frontends write
// it the same way, so a run in the window and a headless run can be compared line for line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "engine/file_write.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::headless {

class TraceWriter {
 public:
  TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  ~TraceWriter();

  // Opens (empties) the file and hooks the engine's frame-steps listener. Only a regular file
  // (or a new one) is written. On failure writes one line to `err` and returns false.
  bool start(engine::Engine& engine, const std::string& path, std::ostream& err);
  // Unhooks the listener and flushes; a failed write is one line on `err` and false.
  bool finish(std::ostream& err);
  // One more line between the frame lines: an event of the run (--trace-events).
  void writeEvent(const std::string& line);

 private:
  void writeLine();

  engine::Engine* engine_ = nullptr;
  std::optional<scenes::GameProbe> probe_;
  std::string path_;
  engine::OutputFile file_;
  long long frame_ = 0;
};

}  // namespace crowdhop::headless
