// The window frontend with no display: the offscreen video driver, GL contexts of both kinds,
// and screenshots of the demo scene that really show the track, the balls and the screens.
#include "frontend/sdl/sdl_frontend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>

#include "app/app.hpp"
#include "app/options.hpp"
#include "demo/demo_scene.hpp"
#include "engine/engine.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/sdl/gl_window.hpp"
#include "frontend/sdl/offscreen_window.hpp"
#include "frontend/sdl/png_writer.hpp"
#include "frontend/sdl/renderer.hpp"
#include "support/cases.hpp"
#include "support/png_reader.hpp"

namespace crowdhop::sdl {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;
using demo::DemoOptions;
using demo::DemoScene;

engine::EngineConfig quiet() {
  engine::EngineConfig c;
  c.quietLog = true;
  return c;
}

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir = std::filesystem::temp_directory_path() /
          ("crowdhop_sdl_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

bool greenGate(int r, int g, int b) {
  return g > r + 60 && g > b + 40;
}
bool redGate(int r, int g, int b) {
  return r > g + 90 && r > b + 90;
}
bool crowdBlue(int r, int g, int b) {
  return b > r + 90 && b > g + 25;
}
bool leaderOrange(int r, int g, int b) {
  return r > 180 && g > 70 && g < 170 && b < 80;
}
bool paleSky(int r, int g, int b) {
  return b > 200 && g > 150 && b > r + 20;
}
bool white(int r, int g, int b) {
  return r > 240 && g > 240 && b > 240;
}

TEST_F(OffscreenTest, WithoutADisplayTheOffscreenDriverIsNoDisplay) {
  EXPECT_EQ(currentVideoDriver(), "offscreen");
  std::string why;
  EXPECT_FALSE(displayAvailable(why));
  EXPECT_NE(why.find("offscreen"), std::string::npos) << why;
}

TEST_F(OffscreenTest, ScreenshotShowsTheTrackTheBallsAndTheLabels) {
  engine::Engine engine(quiet());
  DemoScene demo(DemoOptions{});
  demo.install(engine);
  SdlOptions o;
  o.screenshotPath = (dir / "demo.png").string();
  o.frames = 20;
  std::string error;
  ASSERT_EQ(runSdl(engine, o, nullptr, error), 0) << error;
  EXPECT_TRUE(error.empty()) << error;

  const testing::DecodedPng png = testing::readPng(*o.screenshotPath);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 960);
  EXPECT_GT(countPixels(png, greenGate), 2000);
  EXPECT_GT(countPixels(png, redGate), 2000);
  EXPECT_GT(countPixels(png, crowdBlue), 20000);
  EXPECT_GT(countPixels(png, leaderOrange), 300);
  // The sky across the top, and white label text with its outline in the upper half.
  EXPECT_GT(countPixels(png, paleSky, 0, 40), 540 * 40 * 9 / 10);
  EXPECT_GT(countPixels(png, white, 0, 480), 800);
}

TEST_F(OffscreenTest, TheVictoryScreenDimsTheGameBehindAPanelAndAButton) {
  engine::Engine engine(quiet());
  DemoOptions d;
  d.victoryScreen = true;
  d.tutorial = false;
  DemoScene demo(d);
  demo.install(engine);
  SdlOptions o;
  o.screenshotPath = (dir / "victory.png").string();
  o.frames = 5;
  std::string error;
  ASSERT_EQ(runSdl(engine, o, nullptr, error), 0) << error;
  const testing::DecodedPng png = testing::readPng(*o.screenshotPath);
  ASSERT_TRUE(png.ok) << png.error;
  // Layout on 540 x 960 (half the reference size): the panel centred 40 px above the middle,
  // 450 x 380, with the title 150 px above the middle; the button 65 px below the middle and
  // 310 px wide, its text in the middle.
  const std::uint8_t* panel = png.at(270, 440);
  EXPECT_GT(panel[0], 225);
  EXPECT_GT(panel[2], 225);
  const std::uint8_t* button = png.at(130, 480 + 65);
  EXPECT_TRUE(greenGate(button[0], button[1], button[2]))
      << int(button[0]) << "," << int(button[1]) << "," << int(button[2]);
  // Outside the panel the game is dimmed: no pale sky left at the top.
  EXPECT_LT(countPixels(png, paleSky, 0, 40), 540 * 4);
}

TEST_F(OffscreenTest, AScreenshotThatCannotBeWrittenIsAnError) {
  engine::Engine engine(quiet());
  DemoScene demo(DemoOptions{});
  demo.install(engine);
  SdlOptions o;
  o.screenshotPath = "/nonexistent-dir/shot.png";
  o.frames = 1;
  std::string error;
  EXPECT_NE(runSdl(engine, o, nullptr, error), 0);
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

// A bot that presses once and records what it was asked.
class CountingBot : public frontend::InputSource {
 public:
  engine::InputFrame next(engine::Engine&, int w, int h) override {
    ++calls;
    width = w;
    height = h;
    engine::InputFrame f;
    if (calls == 1) f.touches.push_back({0, engine::TouchPhase::Began, {w * 0.5f, h * 0.5f}});
    return f;
  }
  int calls = 0, width = 0, height = 0;
};

TEST_F(OffscreenTest, TheInputSourceIsAskedOncePerFrameWithTheDrawableSize) {
  engine::Engine engine(quiet());
  DemoScene demo(DemoOptions{});
  demo.install(engine);
  CountingBot bot;
  SdlOptions o;
  o.width = 360;
  o.height = 640;
  o.screenshotPath = (dir / "bot.png").string();
  o.frames = 7;
  std::string error;
  ASSERT_EQ(runSdl(engine, o, &bot, error), 0) << error;
  EXPECT_EQ(bot.calls, 7);
  EXPECT_EQ(bot.width, 360);
  EXPECT_EQ(bot.height, 640);
  EXPECT_EQ(engine.input().screenWidth(), 360);
  const testing::DecodedPng png = testing::readPng(*o.screenshotPath);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, 360);
}

// Plays like a person who quits after a few frames: by closing the window, or with Esc.
class QuittingBot : public frontend::InputSource {
 public:
  explicit QuittingBot(SDL_Event quit) : quit_(quit) {}
  engine::InputFrame next(engine::Engine&, int w, int h) override {
    if (++calls == 3) SDL_PushEvent(&quit_);
    engine::InputFrame f;
    f.screenWidth = w;
    f.screenHeight = h;
    return f;
  }
  int calls = 0;

 private:
  SDL_Event quit_;
};

TEST_F(OffscreenTest, ClosingTheWindowOrEscapeEndsThePlayCleanly) {
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  for (const SDL_Event& quit : {close, esc}) {
    engine::Engine engine(quiet());
    DemoScene demo(DemoOptions{});
    demo.install(engine);
    QuittingBot bot(quit);
    SdlOptions o;  // no screenshot: plays until told to stop
    o.vsync = false;
    std::string error;
    EXPECT_EQ(runSdl(engine, o, &bot, error), 0) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(bot.calls, 3);  // the event is seen at the start of the next frame
    EXPECT_GE(engine.time().frameCount(), 3);
  }
}

// --attempts ends a window run as it ends a headless one: the loop ends after the bot's first
// result instead of playing on into the next level.
TEST_F(OffscreenTest, TheWindowStopsAfterTheAttemptsAsked) {
  const app::WindowFrontend window = offscreenWindow();
  const auto data = dir / "data";
  auto parsed = app::parseOptions(
      {"--autoplay", "--attempts", "1", "--seed", "7", "--data-dir", data.string()});
  ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
  std::ostringstream out, err;
  ASSERT_EQ(app::runApp(std::get<app::Options>(parsed), &window, out, err), 0) << err.str();
  std::ifstream events(data / "analytics.jsonl");
  int started = 0, finishedEvents = 0;
  for (std::string line; std::getline(events, line);) {
    started += line.find("gameStarted") != std::string::npos;
    finishedEvents += line.find("gameFinished") != std::string::npos;
  }
  EXPECT_EQ(finishedEvents, 1);
  EXPECT_EQ(started, 1) << "the run went on past its result";
}

// A player who switches to another window and back, then quits.
class FocusBot : public frontend::InputSource {
 public:
  engine::InputFrame next(engine::Engine& e, int w, int h) override {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ++calls;
    if (calls == 2) {
      ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&ev);
    } else if (calls == 3) {
      pausedAfterLoss = e.paused();
      framesWhilePaused = e.time().frameCount();
    } else if (calls == 5) {
      framesWhilePaused = e.time().frameCount() - framesWhilePaused;
      ev.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      SDL_PushEvent(&ev);
    } else if (calls == 6) {
      pausedAfterReturn = e.paused();
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    engine::InputFrame f;
    f.screenWidth = w;
    f.screenHeight = h;
    return f;
  }
  int calls = 0;
  bool pausedAfterLoss = false, pausedAfterReturn = true;
  long long framesWhilePaused = -1;
};

TEST_F(OffscreenTest, LosingFocusPausesTheEngineAndRegainingItGoesOn) {
  engine::Engine engine(quiet());
  DemoScene demo(DemoOptions{});
  demo.install(engine);
  engine.time().setTimeScale(1.05f);
  FocusBot bot;
  SdlOptions o;
  o.vsync = false;
  std::string error;
  ASSERT_EQ(runSdl(engine, o, &bot, error), 0) << error;
  EXPECT_TRUE(bot.pausedAfterLoss);
  EXPECT_EQ(bot.framesWhilePaused, 0);  // paused frames run nothing
  EXPECT_FALSE(bot.pausedAfterReturn);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.05f);
}

// The shaders build, and draw the same kind of picture, on both kinds of context.
struct ApiCase {
  const char* name;
  GlWindow::Api api;
};

class BothContexts : public OffscreenTest, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(BothContexts, TheRendererDrawsTheDemo) {
  GlWindow window;
  GlWindow::Config c;
  c.hidden = true;
  c.vsync = false;
  c.api = GetParam().api;
  std::string error;
  if (!window.open(c, error)) GTEST_SKIP() << error;
  EXPECT_EQ(window.gles(), GetParam().api == GlWindow::Api::Gles);
  TextRasterizer text;
  ASSERT_TRUE(text.open(findBoldSansFont(error), error)) << error;
  Renderer renderer;
  ASSERT_TRUE(renderer.init(window.gl(), text, error)) << window.description() << ": " << error;

  engine::Engine engine(quiet());
  DemoScene demo(DemoOptions{});
  demo.install(engine);
  engine.runFrame({}, 1.0 / 60.0);
  frontend::FrameBuilder builder;
  frontend::FrameScene scene;
  int w, h;
  window.drawableSize(w, h);
  ASSERT_TRUE(builder.build(engine, 1.0f, w, h, scene));
  renderer.draw(scene, engine.ui(), 0.0);
  EXPECT_EQ(window.gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(renderer.stats().spheres, 50u);
  EXPECT_GT(renderer.stats().labels, 3u);
  EXPECT_GT(renderer.cachedLabels(), 3u);

  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(window.readPixels(rgb, w, h));
  const std::vector<std::uint8_t> png = encodePng(rgb.data(), w, h, 3);
  const testing::DecodedPng d = testing::decodePng(png);
  ASSERT_TRUE(d.ok);
  EXPECT_GT(countPixels(d, crowdBlue), 20000);
  EXPECT_GT(countPixels(d, greenGate), 2000);
  renderer.shutdown();
}

INSTANTIATE_TEST_SUITE_P(Api, BothContexts,
                         ::testing::Values(ApiCase{"Gles", GlWindow::Api::Gles},
                                           ApiCase{"Desktop", GlWindow::Api::Desktop}),
                         CaseName());

}  // namespace
}  // namespace crowdhop::sdl
