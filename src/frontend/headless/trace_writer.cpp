// The per-frame trace lines.
#include "frontend/headless/trace_writer.hpp"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "engine/engine.hpp"

namespace crowdhop {
namespace {

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

TraceWriter::~TraceWriter() {
  if (engine_) engine_->setFrameStepsListener(nullptr);
}

bool TraceWriter::start(engine::Engine& engine, const std::string& path, std::ostream& err) {
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) {
    err << "crowdhop: cannot write the trace file " << path << "\n";
    return false;
  }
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
  engine_ = nullptr;
  file_.flush();
  if (!file_) {
    err << "crowdhop: writing the trace file " << path_ << " failed\n";
    return false;
  }
  return true;
}

void TraceWriter::writeLine() {
  const scenes::GameProbe& game = *probe_;
  const engine::Vec3 p = game.leaderPosition();
  std::ostringstream line;
  line << "{\"frame\":" << frame_ << ",\"time\":" << number(engine_->time().time())
       << ",\"timeScale\":" << number(game.timeScale()) << ",\"leader\":[" << number(p.x) << ","
       << number(p.y) << "," << number(p.z) << "],\"crowd\":" << game.crowdSize()
       << ",\"score\":" << game.score() << ",\"victory\":" << (game.victory() ? "true" : "false")
       << ",\"gameOver\":" << (game.gameOver() ? "true" : "false") << "}\n";
  file_ << line.str();
  ++frame_;
}

}  // namespace crowdhop
