// The headless frame loop, attempt tracking and the trace.
#include "frontend/headless/headless_runner.hpp"

#include <ostream>

#include "engine/engine.hpp"
#include "frontend/headless/trace_writer.hpp"

namespace crowdhop {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// In interface-off mode no screen shows a result; the attempt counts as ended this long after it.
constexpr double kNoScreenResultSeconds = 1.0;

}  // namespace

double AttemptTracker::attemptGameSeconds() const {
  return engine_.time().time() - startGame_;
}
double AttemptTracker::attemptRealSeconds() const {
  return engine_.time().unscaledTime() - startReal_;
}

bool AttemptTracker::update() {
  const bool inGame = game_.inGame();
  const bool result = game_.hasResult();
  if (engine_.scenes().loadCount() != load_) {
    // A reload while the previous attempt had its result but no screen (interface-off retry).
    const bool endedUncounted = load_ >= 0 && hadResult_ && !counted_;
    load_ = engine_.scenes().loadCount();
    startGame_ = engine_.time().time();
    startReal_ = engine_.time().unscaledTime();
    resultReal_ = -1;
    counted_ = false;
    hadResult_ = false;
    if (endedUncounted) {
      ++finished_;
      return true;
    }
    return false;
  }
  if (!inGame || counted_ || !result) return false;
  if (!hadResult_) {
    hadResult_ = true;
    resultReal_ = engine_.time().unscaledTime();
  }
  // The result is final once its screen shows (the sound has played and the flow waits for a
  // button), or, with no screens, a moment later.
  if (game_.shownScreen() != scenes::ResultScreen::None ||
      engine_.time().unscaledTime() - resultReal_ >= kNoScreenResultSeconds) {
    counted_ = true;
    ++finished_;
    return true;
  }
  return false;
}

int runHeadless(engine::Engine& engine, InputSource* input, const HeadlessOptions& options,
                std::ostream& err) {
  TraceWriter trace;
  if (!options.tracePath.empty() && !trace.start(engine, options.tracePath, err)) return 2;

  AttemptTracker tracker(engine);
  const scenes::GameProbe game(engine);
  tracker.update();
  int code = 0;
  for (;;) {
    if (input && input->exhausted()) break;  // a replay ends where its recording ended
    engine::InputFrame in;
    in.screenWidth = options.screenWidth;
    in.screenHeight = options.screenHeight;
    if (input) in = input->next(engine, options.screenWidth, options.screenHeight);
    engine.runFrame(in, input ? input->frameSeconds().value_or(kFrameSeconds) : kFrameSeconds);
    if (tracker.update() && tracker.finishedAttempts() >= options.attempts) break;
    if (tracker.attemptGameSeconds() > options.attemptLimitSeconds ||
        tracker.attemptRealSeconds() > options.attemptLimitSeconds) {
      err << "crowdhop: attempt " << tracker.finishedAttempts() + 1 << " reached no result within "
          << options.attemptLimitSeconds << " s (level " << game.level() << ", seed "
          << options.seed << ", crowd " << game.crowdSize() << ")\n";
      code = 1;
      break;
    }
  }
  if (!trace.finish(err) && code == 0) code = 2;
  return code;
}

}  // namespace crowdhop
