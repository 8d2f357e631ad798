// The real program draws the real game with no display: the track, the balls and the level label
// are in the picture it saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "frontend/png_reader.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

int count(const testing::DecodedPng& png, int y0, int y1,
          const std::function<bool(int, int, int)>& f) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < png.width; ++x) {
      const std::uint8_t* p = png.at(x, y);
      if (f(p[0], p[1], p[2])) ++n;
    }
  return n;
}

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
  const int platforms = count(png, 0, png.height, [](int red, int green, int blue) {
    return red > 225 && green > 215 && blue > 185 && blue < 235 && red > blue + 8;
  });
  const int crowd = count(png, 0, png.height, [](int red, int green, int blue) {
    return blue > red + 90 && blue > green + 25;
  });
  const int leader = count(png, 0, png.height, [](int red, int green, int blue) {
    return red > 180 && green > 70 && green < 170 && blue < 80;
  });
  EXPECT_GT(platforms, 5000);
  EXPECT_GT(crowd, 500);
  EXPECT_GT(leader, 50);
  // "LEVEL 1" across the top: white letters with their dark outline, over a sky that has neither.
  const int letters = count(png, 30, 120, [](int red, int green, int blue) {
    return red > 240 && green > 240 && blue > 240;
  });
  const int outline = count(png, 30, 120, [](int red, int green, int blue) {
    return red < 90 && green < 110 && blue < 160;
  });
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
