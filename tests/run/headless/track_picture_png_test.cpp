// The track picture as PNG, read back with stb_image (a decoder apart from our writer): the
// platforms stand where the layout puts them, in the game's colours, the lettering is drawn, and
// a picture as long as the longest track survives the deflate round trip pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "run/headless/picture/picture.hpp"
#include "run/headless/picture/png_encode.hpp"
#include "run/headless/picture/track_picture.hpp"
#include "support/png_reader.hpp"

namespace crowdhop::picture {
namespace {

std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

scenes::TrackPlatform platform(float x, float z, int32_t m, bool finish = false) {
  scenes::TrackPlatform p;
  p.x = x;
  p.z = z;
  p.width = finish ? 8.0f : 4.0f;
  p.length = finish ? 6.0f : 4.0f;
  p.multiplier = m;
  p.finish = finish;
  return p;
}

void expectColour(const testing::DecodedPng& png, int x, int y, engine::Color c) {
  const uint8_t* px = png.at(x, y);
  EXPECT_NEAR(px[0], c.r * 255.0f, 2.0f) << x << "," << y;
  EXPECT_NEAR(px[1], c.g * 255.0f, 2.0f) << x << "," << y;
  EXPECT_NEAR(px[2], c.b * 255.0f, 2.0f) << x << "," << y;
}

TEST(TrackPicturePng, ShowsThePlatformsInTheGamesColours) {
  const scenes::Palette palette;
  std::vector<scenes::TrackEntry> track(4);
  track[0].listed = platform(0.0f, -6.55f, 1);
  track[1].number = 1;
  track[1].listed = platform(-6.0f, 1.45f, 3);
  track[1].partner = platform(1.0f, 1.45f, -4);
  track[2].number = 2;
  track[2].listed = platform(2.0f, 9.45f, 1);
  track[3].number = 3;
  track[3].listed = platform(0.0f, 17.45f, 1, true);
  const Picture pic = trackPicture(track, palette, 1, 7, nullptr);
  const testing::DecodedPng png = testing::decodePng(bytes(pngBytes(pic)));
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, pic.width);
  EXPECT_EQ(png.height, pic.height);
  // The layout: 10 pixels per unit, the band's left edge 2 units before the start platform, the
  // player's left (negative x) at the top. A corner of each platform, clear of its label.
  auto px = [](float z) { return static_cast<int>(56.0f + (z - (-6.55f - 2.0f - 2.0f)) * 10.0f); };
  auto py = [](float x) { return static_cast<int>(42.0f + (x + 9.0f) * 10.0f); };
  expectColour(png, px(1.45f) - 14, py(-6.0f) - 14, palette.multiply);
  expectColour(png, px(1.45f) - 14, py(1.0f) - 14, palette.subtract);
  expectColour(png, px(9.45f) - 14, py(2.0f) - 14, palette.neutral);
  expectColour(png, px(17.45f) - 24, py(0.0f) - 30, palette.finish);
  expectColour(png, 2, 2, {1, 1, 1, 1});
  // The title is lettered: dark pixels along its baseline's height.
  int dark = 0;
  for (int x = 56; x < 300; ++x)
    for (int y = 12; y < 28; ++y) dark += png.at(x, y)[0] < 100;
  EXPECT_GT(dark, 200);
}

TEST(TrackPicturePng, ALongPictureSurvivesTheRoundTrip) {
  // Stripes, runs longer than the deflate window and noise, at the size of a 45-row track.
  const int w = 3770, h = 398;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      noise = noise * 1664525u + 1013904223u;
      const bool speckle = (x / 97 + y / 13) % 5 == 0;
      p[0] = speckle ? static_cast<uint8_t>(noise >> 24) : static_cast<uint8_t>(x / 15);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>((x + y) % 7 == 0 ? 255 : 40);
    }
  const std::string file = encodePng(w, h, rgb);
  EXPECT_LT(file.size(), rgb.size());
  const testing::DecodedPng png = testing::decodePng(bytes(file));
  ASSERT_TRUE(png.ok) << png.error;
  ASSERT_EQ(png.channels, 3);
  EXPECT_TRUE(png.pixels == rgb);
}

}  // namespace
}  // namespace crowdhop::picture
