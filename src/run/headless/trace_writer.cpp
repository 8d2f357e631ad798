// The per-frame trace lines.
#include "run/headless/trace_writer.hpp"

#include <ostream>

#include "engine/engine.hpp"
#include "engine/float_text.hpp"
#include "engine/json_text.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::headless {
namespace {}  // namespace

// start() opens the file and installs writeLine() as the engine's frame-steps listener; finish()
// removes the listener and closes the file. Between the two, engine_ is set and doubles as the
// sign that a trace is running. The listener captures this, so it must be gone before the writer
// is; a writer destroyed without finish() unhooks it here, which needs the engine to be still
// alive.
TraceWriter::~TraceWriter() {
  if (engine_) engine_->setFrameStepsListener(nullptr);
}

bool TraceWriter::start(engine::Engine& engine, const std::string& path, std::ostream& err) {
  std::string why;
  // Nothing is hooked until the file is open, so after a failed first start finish() returns true
  // without a second message.
  if (!file_.open(path, engine::OutputFile::Mode::replace, why)) {
    err << "crowdhop: cannot write the trace file " << engine::pathForMessage(path) << ": " << why
        << "\n";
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
  // Cleared before the close, so even if that fails, later events are dropped and another finish()
  // returns true.
  engine_ = nullptr;
  if (!file_.close()) {
    err << "crowdhop: writing the trace file " << engine::pathForMessage(path_)
        << " failed: " << file_.failure() << "\n";
    return false;
  }
  return true;
}

void TraceWriter::writeEvent(const std::string& line) {
  if (engine_) file_.write(line + '\n');
}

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
  layout.floatText = engine::nineDigitText;
  file_.write(engine::jsonText(line, layout) + '\n');
  ++frame_;
}

}  // namespace crowdhop::headless
