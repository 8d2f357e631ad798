// The trace and the summary of a run.
#include "run/headless/run_outputs.hpp"

#include <ostream>

#include "engine/text_limit.hpp"

namespace crowdhop::headless {

// Sets up a run's trace and summary, routes attempt and gate records to them as JSON lines, and
// closes both at the end. The log's callbacks are set before it starts, and they reach the writers
// through this object. After a failed start, finish does nothing and returns true. The `out`
// stream must live until finish, since a summary to "-" keeps a pointer to it.
bool RunOutputs::start(engine::Engine& engine, const RunOutputOptions& options, std::ostream& out,
                       std::ostream& err) {
  options_ = options;
  if (!options.summaryPath.empty()) {
    std::string why;
    if (options.summaryPath == "-") {
      summaryOut_ = &out;
    } else if (!summaryFile_.open(options.summaryPath, engine::OutputFile::Mode::replace, why)) {
      err << "crowdhop: cannot write the summary file "
          << engine::pathForMessage(options.summaryPath) << ": " << why << "\n";
      return false;
    }
    summary_ = true;
  }
  if (!options.tracePath.empty() && !trace_.start(engine, options.tracePath, err)) return false;
  const bool events = options.traceEvents && !options.tracePath.empty();
  if (summary_ || events) {
    log_ = std::make_unique<AttemptLog>(engine, options.seed);
    log_->onAttempt = [this, events](const AttemptRecord& a) {
      if (summary_) writeSummary(jsonLine(attemptJson(a, options_.bot)));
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
  // The log goes first: ending it can still write the last attempt through the callbacks, so both
  // outputs must be open.
  if (log_) log_->finish(ending);
  bool ok = trace_.finish(err);
  if (summaryOut_) {
    summaryOut_->flush();
    // Checked after the flush, so that an error in buffered text is noticed too.
    if (!*summaryOut_) {
      err << "crowdhop: writing the summary to standard output failed\n";
      ok = false;
    }
  } else if (summary_ && !summaryFile_.close()) {
    err << "crowdhop: writing the summary file " << engine::pathForMessage(options_.summaryPath)
        << " failed: " << summaryFile_.failure() << "\n";
    ok = false;
  }
  return ok;
}

void RunOutputs::writeSummary(const std::string& line) {
  if (summaryOut_)
    *summaryOut_ << line << '\n';
  else
    summaryFile_.write(line + '\n');
}

}  // namespace crowdhop::headless
