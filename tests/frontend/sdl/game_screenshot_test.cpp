// The real program draws the real game with no display: the track, the balls and the level label
// are in the picture it saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/png_reader.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

TEST(GameScreenshot, TheGameSceneIsReallyDrawn) {
  const auto dir = testing::freshTempDir("shot");
  const auto file = dir / "game.png";
  const auto r = testing::runCrowdhop({"--screenshot", file.string(), "--frames", "240", "--seed",
                                       "3", "--data-dir", (dir / "data").string()},
                                      "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const testing::DecodedPng png = testing::readPng(file.string());
  ASSERT_TRUE(png.ok) << png.error;
  ASSERT_EQ(png.width, 540);
  ASSERT_EQ(png.height, 960);

  // Cream platform surfaces, the blue crowd and the orange leader.
  const int platforms = countPixels(png, [](int red, int green, int blue) {
    return red > 225 && green > 215 && blue > 185 && blue < 235 && red > blue + 8;
  });
  const int crowd = countPixels(
      png, [](int red, int green, int blue) { return blue > red + 90 && blue > green + 25; });
  const int leader = countPixels(png, [](int red, int green, int blue) {
    return red > 180 && green > 70 && green < 170 && blue < 80;
  });
  EXPECT_GT(platforms, 5000);
  EXPECT_GT(crowd, 500);
  EXPECT_GT(leader, 50);
  // "LEVEL 1" across the top: white letters with their dark outline, over a sky that has neither.
  const int letters = countPixels(
      png, [](int red, int green, int blue) { return red > 240 && green > 240 && blue > 240; }, 30,
      120);
  const int outline = countPixels(
      png, [](int red, int green, int blue) { return red < 90 && green < 110 && blue < 160; }, 30,
      120);
  EXPECT_GT(letters, 300);
  EXPECT_GT(outline, 300);
  std::filesystem::remove_all(dir);
}

TEST(GameScreenshot, TheWindowWritesTheSameTraceAsAHeadlessRun) {
  const auto dir = testing::freshTempDir("shottrace");
  const auto window = dir / "window.jsonl", headless = dir / "headless.jsonl";
  const auto w = testing::runCrowdhop({"--screenshot", (dir / "s.png").string(), "--frames", "200",
                                       "--seed", "3", "--trace", window.string()},
                                      "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(w.exitCode, 0) << w.err;
  const auto h = testing::runCrowdhop(
      {"--headless", "--autoplay", "--seed", "3", "--trace", headless.string()});
  ASSERT_EQ(h.exitCode, 0) << h.err;
  const std::string wt = testing::readFile(window);
  const std::string ht = testing::readFile(headless);
  ASSERT_EQ(std::count(wt.begin(), wt.end(), '\n'), 200);
  // Screenshot frames run at the headless frame rate with the same bot: line for line the same.
  EXPECT_EQ(ht.substr(0, wt.size()), wt);
  std::filesystem::remove_all(dir);
}

// The picture after `frames` frames of the bot playing from level 1 with this seed.
testing::DecodedPng shotAfter(const std::filesystem::path& dir, int frames, int seed) {
  const auto file = dir / ("shot-" + std::to_string(frames) + ".png");
  const auto r = testing::runCrowdhop({"--screenshot", file.string(), "--frames",
                                       std::to_string(frames), "--seed", std::to_string(seed)},
                                      "SDL_VIDEODRIVER=offscreen");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return testing::readPng(file.string());
}

// The frame in which the bot's press ends the first attempt whose result is `flag` ("victory" or
// "gameOver"): the last frame with the result before the scene is loaded again.
int loadFrameAfter(const std::filesystem::path& dir, int seed, const std::string& flag) {
  const auto trace = dir / "trace.jsonl";
  const auto r = testing::runCrowdhop({"--headless", "--autoplay", "--attempts", "3", "--seed",
                                       std::to_string(seed), "--trace", trace.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::istringstream in(testing::readFile(trace));
  const std::string set = "\"" + flag + "\":true";
  bool before = false;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    const bool now = line.find(set) != std::string::npos;
    if (before && !now) return n - 1;
    before = now;
  }
  return -1;
}

// No picture shows a scene that has just been loaded: the program's first frame is the bare
// sky, and the frame that Next Level or Retry reloads in shows the frame before it again (not
// both result screens, the confetti and the tutorial over the new attempt).
TEST(GameScreenshot, AFrameThatLoadsASceneShowsTheFrameBeforeIt) {
  const auto dir = testing::freshTempDir("loadshot");
  const testing::DecodedPng first = shotAfter(dir, 1, 3);
  ASSERT_TRUE(first.ok) << first.error;
  const std::uint8_t* p0 = first.at(0, 0);
  int other = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x)
      if (!std::equal(p0, p0 + 3, first.at(x, y))) ++other;
  EXPECT_EQ(other, 0) << "the first frame draws something of a scene not ready to be seen";

  struct Load {
    int seed;
    const char* result;
  };
  for (const Load load : {Load{3, "victory"}, Load{7, "gameOver"}}) {
    SCOPED_TRACE(load.result);
    const int frame = loadFrameAfter(dir, load.seed, load.result);
    ASSERT_GT(frame, 0);
    // Frame `frame` (counted from 0) is the last of `frame + 1` frames.
    const testing::DecodedPng before = shotAfter(dir, frame, load.seed);
    const testing::DecodedPng loading = shotAfter(dir, frame + 1, load.seed);
    const testing::DecodedPng after = shotAfter(dir, frame + 2, load.seed);
    ASSERT_TRUE(before.ok && loading.ok && after.ok);
    EXPECT_TRUE(loading.pixels == before.pixels) << "frame " << frame;
    EXPECT_FALSE(after.pixels == before.pixels) << "the new attempt is drawn in the next frame";
  }
  std::filesystem::remove_all(dir);
}

TEST(GameScreenshot, AGifPathRecordsAClipOfTheLastThreeSeconds) {
  const auto dir = testing::freshTempDir("clip");
  const auto file = dir / "clip.gif";
  const auto r =
      testing::runCrowdhop({"--screenshot", file.string(), "--frames", "240", "--seed", "3"},
                           "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string gif = testing::readFile(file);
  ASSERT_GT(gif.size(), 1000u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_EQ(static_cast<unsigned char>(gif[6]) | (static_cast<unsigned char>(gif[7]) << 8), 270);
  EXPECT_EQ(static_cast<unsigned char>(gif[8]) | (static_cast<unsigned char>(gif[9]) << 8), 480);
  EXPECT_EQ(gif.back(), '\x3B');
  // One graphic control block per frame: 180 frames, every fourth.
  size_t frames = 0;
  for (size_t p = gif.find("\x21\xF9\x04"); p != std::string::npos;
       p = gif.find("\x21\xF9\x04", p + 1))
    ++frames;
  EXPECT_GE(frames, 45u);  // a chance match inside the image data can only add
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace crowdhop
