// Telling attempts apart: an attempt ends when its result screen shows, or with the interface
// off (no screens) with its finish log; frames that add no time still run into the limit.
#include "run/headless/headless_runner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::headless {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Played {
  std::unique_ptr<scenes::Game> game;
  std::unique_ptr<engine::Engine> engine;
};

Played start(scenes::DesignerValues values) {
  Played p;
  p.game = std::make_unique<scenes::Game>(values);
  engine::EngineConfig cfg;
  cfg.seed = 3;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  p.engine = std::make_unique<engine::Engine>(std::move(cfg));
  p.engine->log().capture(true);
  p.game->install(*p.engine);
  p.engine->start(scenes::kBootScene);
  return p;
}

bool lastLineIsAFinishLog(engine::Engine& e) {
  const auto& lines = e.log().lines();
  return !lines.empty() && lines.back().rfind("log finish ", 0) == 0;
}

TEST(AttemptTracker, WithTheInterfaceOffAnAttemptEndsWithItsFinishLog) {
  for (const int startBalls : {1, 0}) {  // a victory, and a level lost before it began
    SCOPED_TRACE(startBalls);
    scenes::DesignerValues values;
    values.toogleOffUI = true;
    values.startBalls = startBalls;
    Played p = start(values);
    engine::Engine& e = *p.engine;
    AutoplayBot bot;
    AttemptTracker tracker(e);
    tracker.update();
    int frames = 0;
    bool ended = false;
    while (!ended && frames++ < 60 * 120) {
      e.runFrame(bot.next(e, 540, 960), kFrame);
      const bool logged = lastLineIsAFinishLog(e);
      ended = tracker.update();
      // Counted in the very frame its finish log went out, not a moment later.
      EXPECT_EQ(ended, logged) << "frame " << frames;
      if (logged) break;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(tracker.finishedAttempts(), 1);
    EXPECT_EQ(e.log().lines().back(), startBalls == 0 ? "log finish False" : "log finish True");
  }
}

// With screens, an attempt counts once, in the frame its result screen first shows (not at the
// result itself, a quarter second earlier), and the next attempt's clocks start at its load.
TEST(AttemptTracker, AnAttemptCountsOnceWhenItsResultScreenShows) {
  Played p = start({});
  engine::Engine& e = *p.engine;
  const scenes::GameProbe game(e);
  AutoplayBot bot;
  AttemptTracker tracker(e);
  tracker.update();
  int counted = 0, frames = 0;
  bool resultSeen = false;
  const long long loads = e.scenes().loadCount();
  while (e.scenes().loadCount() < loads + 2 && frames++ < 60 * 120) {
    e.runFrame(bot.next(e, 540, 960), kFrame);
    const bool screen = game.shownScreen() != scenes::ResultScreen::None && game.hasResult();
    resultSeen = resultSeen || game.hasResult();
    const bool ended = tracker.update();
    if (ended) {
      ++counted;
      EXPECT_TRUE(screen) << "frame " << frames << ": counted before its screen showed";
    }
    if (screen && counted == 0) ADD_FAILURE() << "frame " << frames << ": its screen shows";
  }
  ASSERT_TRUE(resultSeen);
  EXPECT_EQ(counted, 1) << "the first attempt, once; the bot's press started the second";
  EXPECT_EQ(tracker.finishedAttempts(), 1);
  // The attempt that the press began has only just started.
  EXPECT_LT(tracker.attemptGameSeconds(), 0.1);
}

TEST(AttemptTracker, FramesOfNoTimeRunIntoTheLimit) {
  Played p = start({});
  engine::Engine& e = *p.engine;
  AttemptTracker tracker(e);
  e.runFrame({}, kFrame);
  tracker.update();
  const double limit = 2.0;
  long long frames = 0;
  while (!tracker.pastLimit(limit) && frames < 100000) {
    e.runFrame({}, 0.0);
    tracker.update();
    ++frames;
  }
  EXPECT_TRUE(tracker.pastLimit(limit));
  EXPECT_EQ(e.time().unscaledTime(), kFrame);  // no time went by
  EXPECT_NEAR(static_cast<double>(frames), limit * kAttemptLimitFramesPerSecond, 2.0);
  const std::string message = attemptLimitMessage(tracker, scenes::GameProbe(e), limit, 3);
  EXPECT_NE(message.find("within 2 s, or 2000 frames"), std::string::npos) << message;
}

}  // namespace
}  // namespace crowdhop::headless
