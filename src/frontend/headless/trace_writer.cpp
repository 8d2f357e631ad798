// The per-frame trace lines.
#include "frontend/headless/trace_writer.hpp"

#include <cstdio>
#include <ostream>

#include "engine/engine.hpp"
#include "engine/json_text.hpp"

namespace crowdhop {
namespace {

// Nine significant digits: every float of the line reads back exactly, and the game time (a
// double) keeps the precision traces have always had.
std::string number(double v) {
  char buf[64];
  // Trailing zeros are dropped: 0.5 stays 0.5, while 1.0 / 60 becomes 0.0166666667.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

// Covers a run that never reached finish: the listener captures this and must not outlive it. The
// engine has to be alive still at that point.
TraceWriter::~TraceWriter() {
  if (engine_) engine_->setFrameStepsListener(nullptr);
}

bool TraceWriter::start(engine::Engine& engine, const std::string& path, std::ostream& err) {
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) {
    err << "crowdhop: cannot write the trace file " << path << "\n";
    return false;
  }
  // A non-null engine_ marks the trace as running, which finish, writeEvent and the destructor
  // test, so it is set only once the file is open.
  engine_ = &engine;
  probe_.emplace(engine);
  path_ = path;
  frame_ = 0;
  engine.setFrameStepsListener([this] { writeLine(); });
  return true;
}

bool TraceWriter::finish(std::ostream& err) {
  if (!engine_) return true;
  engine_->setFrameStepsListener(nullptr);
  // Cleared before the stream is checked, so even after a failed flush a second finish returns
  // true and later events are dropped.
  engine_ = nullptr;
  file_.flush();
  if (!file_) {
    err << "crowdhop: writing the trace file " << path_ << " failed\n";
    return false;
  }
  return true;
}

void TraceWriter::writeEvent(const std::string& line) {
  if (engine_) file_ << line << '\n';
}

// Runs from the listener that start installs after filling probe_ and engine_, so it uses both
// unchecked.
void TraceWriter::writeLine() {
  const scenes::GameProbe& game = *probe_;
  const engine::Vec3 p = game.leaderPosition();
  engine::Json line;
  line["frame"] = frame_;
  line["time"] = engine_->time().time();
  line["timeScale"] = game.timeScale();
  line["leader"] = {p.x, p.y, p.z};
  line["crowd"] = game.crowdSize();
  line["score"] = game.score();
  line["victory"] = game.victory();
  line["gameOver"] = game.gameOver();
  engine::JsonLayout layout;
  layout.floatText = number;
  file_ << engine::jsonText(line, layout) << '\n';
  // Only frame lines advance the count; event lines written in between do not.
  ++frame_;
}

}  // namespace crowdhop
