// The headless frame loop plays no sound and no vibration: the frames' commands are dropped as
// they come, so a long run's command logs stay empty instead of growing with it.
#include "run/headless/headless_runner.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/engine.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::headless {
namespace {

TEST(HeadlessRunner, DropsTheFramesSoundsAndVibrations) {
  const scenes::Game game;
  engine::EngineConfig cfg;
  cfg.seed = 7;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine e(std::move(cfg));
  game.install(e);
  e.start(scenes::kBootScene);
  AutoplayBot bot;
  HeadlessOptions options;
  options.attempts = 1;
  std::ostringstream err;
  ASSERT_EQ(runHeadless(e, &bot, options, err), 0) << err.str();
  // A won level played sounds on every landing and buzzed on its gates and its win.
  EXPECT_TRUE(e.audio().pending().empty());
  EXPECT_TRUE(e.haptics().pending().empty());
  EXPECT_GT(e.time().frameCount(), 100);
}

}  // namespace
}  // namespace crowdhop::headless
