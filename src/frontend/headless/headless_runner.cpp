// The headless frame loop, attempt tracking and the trace.
#include "frontend/headless/headless_runner.hpp"

#include <ostream>

#include "crowd/ball_list.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "flow/scene_management.hpp"
#include "frontend/headless/trace_writer.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// In interface-off mode no screen shows a result; the attempt counts as ended this long after it.
constexpr double kNoScreenResultSeconds = 1.0;

bool resultScreenShown(engine::Engine& e) {
  for (const char* n : {"VictoryCanvas", "GameOverCanvas"}) {
    engine::SceneObject* o = e.scene().find(n);
    if (o && o->activeInHierarchy()) return true;
  }
  return false;
}

}  // namespace

double AttemptTracker::attemptGameSeconds() const {
  return engine_.time().time() - startGame_;
}
double AttemptTracker::attemptRealSeconds() const {
  return engine_.time().unscaledTime() - startReal_;
}

bool AttemptTracker::update() {
  const bool inGame = engine_.scenes().activeSceneIndex() == scenes::kGameScene;
  const bool result = SceneManagement::toogleVictoryCanvas || SceneManagement::toogleGameOverCanvas;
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
  // Finding objects by name walks the scene, so only do it once a result is there.
  if (resultScreenShown(engine_) ||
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
      const ObjectList& crowd = BallList::staticBallList;
      err << "crowdhop: attempt " << tracker.finishedAttempts() + 1 << " reached no result within "
          << options.attemptLimitSeconds << " s (level " << KeepVariables::level << ", seed "
          << options.seed << ", crowd " << (crowd ? crowd->size() : 0) << ")\n";
      code = 1;
      break;
    }
  }
  if (!trace.finish(err) && code == 0) code = 2;
  return code;
}

}  // namespace crowdhop
