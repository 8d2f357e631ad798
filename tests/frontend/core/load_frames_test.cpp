// The frames around a scene load, as a frontend draws them from the real game: the program's first
// frame, the frame after Next Level and the frame after Retry never show a result screen without
// its result, the confetti, or the tutorial past level 1.
#include <gtest/gtest.h>

#include <string>

#include "flow/keep_variables.hpp"
#include "flow/scene_management.hpp"
#include "frontend/core/frame_builder.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::frontend {
namespace {

TEST(LoadFrames, NoDrawnFrameShowsAScenePastItsLoadBeforeItsFirstFrameSteps) {
  // Seed 7: level 1 is won (Next Level), level 2 is lost (Retry), as the bot plays it.
  scenes::GameFixture g(7);
  FrameBuilder builder;
  FrameScene scene;
  g.engine->setPhysicsStepListener([&] { builder.snapshot(g.engine->scene()); });
  headless::AutoplayBot bot;

  int loadsSeen = 0, drawnAfterLoad = 0, skipped = 0;
  long long loads = g.engine->scenes().loadCount();
  bool justLoaded = true;  // the program's start is a load too
  for (int f = 0; f < 60 * 60 * 3 && (loadsSeen < 4 || justLoaded); ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    if (g.engine->scenes().loadCount() != loads) {
      loads = g.engine->scenes().loadCount();
      ++loadsSeen;
      justLoaded = true;
    }
    if (!builder.build(*g.engine, 1.0f, 540, 960, scene)) {
      ++skipped;
      continue;
    }
    if (justLoaded) ++drawnAfterLoad;
    justLoaded = false;
    const bool victory = SceneManagement::toogleVictoryCanvas;
    const bool gameOver = SceneManagement::toogleGameOverCanvas;
    for (const std::string& shown : shownRoots(scene)) {
      SCOPED_TRACE(::testing::Message() << "frame " << f << ", " << shown);
      if (shown == "VictoryCanvas" || shown == "Confetti") {
        EXPECT_TRUE(victory);
      }
      if (shown == "GameOverCanvas") {
        EXPECT_TRUE(gameOver);
      }
      if (shown == "TutorialUI") {
        EXPECT_LE(KeepVariables::level, 1);
      }
    }
  }
  // The boot scene's load of the game scene, Next Level, Retry and more: each load frame was
  // left out, and the frames after each were drawn.
  EXPECT_GE(loadsSeen, 3);
  EXPECT_EQ(skipped, loadsSeen) << "one frame per load is left out, no more";
  EXPECT_EQ(drawnAfterLoad, loadsSeen);
  EXPECT_GE(KeepVariables::level, 2);
}

}  // namespace
}  // namespace crowdhop::frontend
