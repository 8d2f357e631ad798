// The trace and the summary of a run.
#include "frontend/headless/run_outputs.hpp"

#include <ostream>

#include "frontend/headless/output_file.hpp"

namespace crowdhop {

// Connects a run to its optional trace and summary. start opens the requested outputs and sets
// callbacks on an AttemptLog that write JSON lines to them; finish ends the log, then the trace,
// then checks the summary stream. The callbacks capture this, so the object must stay in place
// while the log can call them.
bool RunOutputs::start(engine::Engine& engine, const RunOutputOptions& options, std::ostream& out,
                       std::ostream& err) {
  options_ = options;
  if (!options.summaryPath.empty()) {
    if (options.summaryPath == "-") {
      summary_ = &out;
    } else if (openOutputFile(options.summaryPath, summaryFile_)) {
      summary_ = &summaryFile_;
    } else {
      err << "crowdhop: cannot write the summary file " << options.summaryPath << "\n";
      return false;
    }
  }
  if (!options.tracePath.empty() && !trace_.start(engine, options.tracePath, err)) return false;
  // Event lines go into the trace file, so without a trace path the option has no effect.
  const bool events = options.traceEvents && !options.tracePath.empty();
  if (summary_ || events) {
    log_ = std::make_unique<AttemptLog>(engine, options.seed);
    log_->onAttempt = [this, events](const AttemptRecord& a) {
      if (summary_) *summary_ << jsonLine(attemptJson(a, options_.bot)) << '\n';
      if (events) trace_.writeEvent(jsonLine(attemptEndEvent(a, options_.bot)));
    };
    if (events) {
      log_->onAttemptStart = [this](const AttemptRecord& a) {
        trace_.writeEvent(jsonLine(attemptStartEvent(a)));
      };
      log_->onGate = [this](const AttemptRecord& a, const GateLanding& g) {
        trace_.writeEvent(jsonLine(gateEvent(a, g)));
      };
    }
    log_->start();
  }
  started_ = true;
  return true;
}

bool RunOutputs::finish(RunEnding ending, std::ostream& err) {
  if (!started_) return true;
  started_ = false;
  // Comes before trace_.finish because an attempt reported while the log ends may still write an
  // event, and writeEvent drops lines once the trace is finished.
  if (log_) log_->finish(ending);
  bool ok = trace_.finish(err);
  if (summary_) {
    // Pushes buffered lines out, so that a late write failure shows in the stream state tested
    // next.
    summary_->flush();
    if (!*summary_) {
      err << "crowdhop: writing the summary file " << options_.summaryPath << " failed\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace crowdhop
