// The per-frame trace lines.
#include "frontend/headless/trace_writer.hpp"

#include <cstdio>
#include <ostream>

#include "crowd/ball_list.hpp"
#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "flow/scene_management.hpp"

namespace crowdhop {
namespace {

// Nine significant digits: every float of the line reads back exactly, and the game time (a
// double) keeps the precision traces have always had.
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
  engine::Engine& e = *engine_;
  if (e.scenes().loadCount() != leaderLoad_) {
    leaderLoad_ = e.scenes().loadCount();
    leader_ = e.scene().find("Player");
  }
  const engine::Vec3 p = leader_ ? leader_->position() : engine::Vec3{};
  const ObjectList& crowd = BallList::staticBallList;
  engine::Json line;
  line["frame"] = frame_;
  line["time"] = e.time().time();
  line["timeScale"] = e.time().timeScale();
  line["leader"] = {p.x, p.y, p.z};
  line["crowd"] = crowd ? crowd->size() : 0;
  line["score"] = SceneManagement::totalScore;
  line["victory"] = SceneManagement::toogleVictoryCanvas;
  line["gameOver"] = SceneManagement::toogleGameOverCanvas;
  engine::JsonLayout layout;
  layout.floatText = number;
  file_ << engine::jsonText(line, layout) << '\n';
  ++frame_;
}

}  // namespace crowdhop
