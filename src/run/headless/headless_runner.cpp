// The headless frame loop, attempt tracking and the trace.
#include "run/headless/headless_runner.hpp"

#include <cmath>
#include <ostream>
#include <sstream>

#include "engine/engine.hpp"
#include "run/headless/trace_writer.hpp"

namespace crowdhop::headless {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace

double AttemptTracker::attemptGameSeconds() const {
  return engine_.time().time() - startGame_;
}
double AttemptTracker::attemptRealSeconds() const {
  return engine_.time().unscaledTime() - startReal_;
}
long long AttemptTracker::attemptFrames() const {
  return engine_.time().frameCount() - startFrame_;
}

bool AttemptTracker::pastLimit(double limitSeconds) const {
  return attemptGameSeconds() > limitSeconds || attemptRealSeconds() > limitSeconds ||
         static_cast<double>(attemptFrames()) > limitSeconds * kAttemptLimitFramesPerSecond;
}

bool AttemptTracker::update() {
  if (engine_.scenes().loadCount() != load_) {
    load_ = engine_.scenes().loadCount();
    startGame_ = engine_.time().time();
    startReal_ = engine_.time().unscaledTime();
    startFrame_ = engine_.time().frameCount();
    counted_ = false;
    return false;
  }
  if (!game_.inGame() || counted_ || !game_.hasResult()) return false;
  // The result is final once its screen shows (the sound has played and the flow waits for a
  // button). With the interface off no screen ever shows and a victory is never followed by
  // anything: the attempt ends with its finish log.
  const bool final = game_.interfaceOff() ? game_.finishLogSent()
                                          : game_.shownScreen() != scenes::ResultScreen::None;
  if (!final) return false;
  counted_ = true;
  ++finished_;
  return true;
}

std::string attemptLimitMessage(const AttemptTracker& tracker, const scenes::GameProbe& game,
                                double limitSeconds, uint64_t seed) {
  std::ostringstream s;
  s << "crowdhop: attempt " << tracker.finishedAttempts() + 1 << " reached no result within "
    << limitSeconds << " s";
  if (static_cast<double>(tracker.attemptFrames()) > limitSeconds * kAttemptLimitFramesPerSecond)
    s << ", or " << std::llround(limitSeconds * kAttemptLimitFramesPerSecond) << " frames";
  s << " (level " << game.level() << ", seed " << seed << ", crowd " << game.crowdSize() << ")";
  return s.str();
}

int runHeadless(engine::Engine& engine, frontend::InputSource* input,
                const HeadlessOptions& options, std::ostream& err) {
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
    // No device plays the frame's sounds and vibrations: taken and dropped, so a long run's
    // command logs do not grow with it.
    engine.audio().takeCommands();
    engine.haptics().takeRequests();
    if (tracker.update() && !options.untilInputEnds) {
      if (tracker.finishedAttempts() >= options.attempts) break;
      if (game.interfaceOff() && game.victory()) {
        // Nothing ends a won level with the interface off: no screen, no button, no retry.
        err << "crowdhop: with the interface off a victory is the last attempt; the run ends "
               "after attempt "
            << tracker.finishedAttempts() << " of " << options.attempts << "\n";
        break;
      }
    }
    if (tracker.pastLimit(options.attemptLimitSeconds)) {
      err << attemptLimitMessage(tracker, game, options.attemptLimitSeconds, options.seed) << "\n";
      code = 1;
      break;
    }
  }
  if (!trace.finish(err) && code == 0) code = 2;
  return code;
}

}  // namespace crowdhop::headless
