// A replay played in the window (offscreen driver) runs on its recorded frame times and input,
// so it logs exactly what the recorded headless run logged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.hpp"
#include "engine/engine.hpp"
#include "frontend/sdl/sdl_frontend.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/headless_runner.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop {
namespace {

struct Played {
  std::vector<std::string> lines;
  std::vector<app::ReplayRun> runs;
};

// Runs the game once from boot, in the window or headless, with the same seed and setup, so that
// only the frontend and the input source can make two results differ.
Played play(const scenes::Game& game, frontend::InputSource* input, bool window) {
  engine::EngineConfig cfg;
  cfg.seed = 9;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  // Capturing starts before the install and the boot scene, so their lines are part of the
  // comparison too.
  engine.log().capture(true);
  game.install(engine);
  Played p;
  engine.setFrameInputListener([&](const engine::InputFrame& in, double seconds) {
    // Each call adds its own entry, even when the input repeats, so entry i of one run can be held
    // against entry i of another.
    p.runs.push_back(app::ReplayRun{app::ReplayFrame{seconds, in}, 1});
  });
  engine.start(scenes::kBootScene);
  if (window) {
    std::string error;
    // Only a non-fatal check fits here, since a fatal one returns nothing and this function
    // returns a value.
    EXPECT_EQ(sdl::runSdl(engine, sdl::SdlOptions{}, input, error), 0) << error;
  } else {
    headless::HeadlessOptions h;
    std::ostringstream err;
    EXPECT_EQ(headless::runHeadless(engine, input, h, err), 0) << err.str();
  }
  // The listener writes into p, which is local, so it is detached before p is handed back.
  engine.setFrameInputListener(nullptr);
  p.lines = engine.log().lines();
  return p;
}

TEST(ReplayWindow, AHeadlessRecordingPlaysTheSameInTheWindow) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto loaded = scenes::loadDesignerValues(CROWDHOP_SOURCE_DIR "/assets/scene.toml");
  ASSERT_TRUE(std::holds_alternative<scenes::DesignerValues>(loaded));
  const scenes::Game game(std::get<scenes::DesignerValues>(loaded));

  headless::AutoplayBot bot;
  const Played recorded = play(game, &bot, false);
  // Two empty logs would compare equal and prove nothing.
  ASSERT_FALSE(recorded.lines.empty());
  app::ReplayInput replay(recorded.runs);
  const Played inWindow = play(game, &replay, true);
  EXPECT_EQ(inWindow.lines, recorded.lines);
  // The loop indexes both recordings by the same i, so unequal lengths must stop the test first.
  ASSERT_EQ(inWindow.runs.size(), recorded.runs.size());
  for (size_t i = 0; i < recorded.runs.size(); ++i)
    ASSERT_EQ(app::replayFrameText(inWindow.runs[i].frame),
              app::replayFrameText(recorded.runs[i].frame))
        << "frame " << i;
}

}  // namespace
}  // namespace crowdhop
