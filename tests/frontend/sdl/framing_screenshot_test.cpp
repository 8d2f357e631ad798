// The backdrop's framing, seen on the screen: at the finish the mountain range at the end of the
// view stands whole on a tall 9:20 phone and on a 3:4 tablet, and without the framing the tall
// screen cuts it at both sides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/engine.hpp"
#include "frontend/sdl/sdl_frontend.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"
#include "support/png_reader.hpp"
#include "support/run_binary.hpp"

namespace crowdhop::sdl {
namespace {

// Lavender under the haze: more red than green, and much more blue than either (the sky has
// less red than green).
bool mountain(const std::uint8_t* p) {
  return p[0] > p[1] + 6 && p[2] > p[1] + 30 && p[2] > p[0] + 20;
}

struct Shot {
  int mountainPixels = 0;
  int atTheSides = 0;  // in the outermost columns
};

Shot shoot(int width, int height, bool framing) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const auto dir = testing::freshTempDir("framing");
  scenes::DesignerValues values;
  if (!framing) values.ZoomFactor = {0.0f, 0.0f, 0.0f};  // the backdrop stays where it stands
  const scenes::Game game(values);
  engine::EngineConfig cfg;
  cfg.seed = 3;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  game.install(engine);
  engine.start(scenes::kBootScene);
  headless::AutoplayBot bot;
  SdlOptions o;
  o.width = width;
  o.height = height;
  o.screenshotPath = (dir / "shot.png").string();
  o.frames = 680;  // level 1, seed 3: the leader stands on the finish
  std::string error;
  Shot s;
  EXPECT_EQ(runSdl(engine, o, &bot, error), 0) << error;
  const testing::DecodedPng png = testing::readPng(*o.screenshotPath);
  EXPECT_TRUE(png.ok) << png.error;
  for (int y = 0; png.ok && y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      if (!mountain(png.at(x, y))) continue;
      ++s.mountainPixels;
      if (x < 2 || x >= png.width - 2) ++s.atTheSides;
    }
  std::filesystem::remove_all(dir);
  return s;
}

TEST(BackdropFraming, TheMountainsStandWholeOnTallAndWideScreens) {
  struct Case {
    const char* shape;
    int width, height;
  };
  for (const Case c : {Case{"9:20 phone", 432, 960}, Case{"3:4 tablet", 720, 960}}) {
    const Shot s = shoot(c.width, c.height, true);
    EXPECT_GT(s.mountainPixels, 3000) << c.shape;
    EXPECT_EQ(s.atTheSides, 0) << c.shape;
  }
  const Shot unframed = shoot(432, 960, false);
  EXPECT_GT(unframed.atTheSides, 20) << "without the framing the tall screen should cut the range";
}

}  // namespace
}  // namespace crowdhop::sdl
