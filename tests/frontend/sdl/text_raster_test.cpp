// Label text as pixels: the font is found, text renders with its outline around the fill,
// blank text draws nothing, and the texture cache stays bounded.
#include "frontend/sdl/text_raster.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crowdhop::sdl {
namespace {

class TextRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    path = findBoldSansFont(error);
    ASSERT_FALSE(path.empty()) << error;
    ASSERT_TRUE(text.open(path, error)) << error;
  }
  std::string path;
  TextRasterizer text;
};

TEST_F(TextRasterTest, RendersWhiteFillInsideAGreenOutline) {
  TextRaster r;
  const engine::Color white{1, 1, 1, 1}, green{0.1f, 0.55f, 0.2f, 1};
  ASSERT_TRUE(text.render("X 3", 64, 5, white, green, r));
  ASSERT_GT(r.width, 64);
  ASSERT_GT(r.height, 40);
  ASSERT_EQ(r.rgba.size(), static_cast<size_t>(r.width * r.height * 4));
  // Capitals of DejaVu Sans Bold are about 0.73 em high, and sit inside the picture.
  EXPECT_NEAR(r.capHeight, 0.73f * 64, 3.0f);
  EXPECT_GE(r.capTop, 0.0f);
  EXPECT_LE(r.capTop + r.capHeight, static_cast<float>(r.height));

  int fill = 0, outline = 0, clear = 0, badPremultiply = 0;
  for (size_t i = 0; i < r.rgba.size(); i += 4) {
    const auto* p = &r.rgba[i];
    if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) ++badPremultiply;
    if (p[3] == 0) ++clear;
    if (p[3] == 255 && p[0] > 245 && p[1] > 245 && p[2] > 245) ++fill;
    if (p[3] == 255 && p[1] > 120 && p[1] < 160 && p[0] < 40) ++outline;
  }
  EXPECT_EQ(badPremultiply, 0);
  EXPECT_GT(fill, 300);
  EXPECT_GT(outline, 300);
  EXPECT_GT(clear, r.width * 4);  // the transparent margin at least
  // The corners are the margin.
  EXPECT_EQ(r.rgba[3], 0);
  EXPECT_EQ(r.rgba.back(), 0);
}

TEST_F(TextRasterTest, BlankTextDrawsNothing) {
  TextRaster r;
  const engine::Color c{1, 1, 1, 1};
  EXPECT_FALSE(text.render("", 32, 2, c, c, r));
  EXPECT_FALSE(text.render(" ", 32, 2, c, c, r));  // a neutral gate's label
  EXPECT_TRUE(text.render("0", 32, 0, c, c, r));
}

TEST(TextRasterClosed, RendersNothingWithoutAFont) {
  TextRasterizer none;
  TextRaster r;
  std::string error;
  EXPECT_FALSE(none.render("X 2", 32, 2, {}, {}, r));
  EXPECT_FALSE(none.open("/nonexistent/font.ttf", error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

TEST(LruCache, KeepsTheMostRecentlyUsedAndEvictsEachValueOnce) {
  std::vector<int> evicted;
  auto onEvict = [](int& v, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(v); };
  {
    LruCache<int> cache(3, onEvict, &evicted);
    cache.insert("a", 1);
    cache.insert("b", 2);
    cache.insert("c", 3);
    ASSERT_NE(cache.find("a"), nullptr);  // "a" is now the most recent
    cache.insert("d", 4);                 // evicts "b"
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_EQ(evicted, std::vector<int>{2});
    cache.insert("c", 30);  // replacing a value evicts the old one
    EXPECT_EQ(*cache.find("c"), 30);
    EXPECT_EQ(evicted, (std::vector<int>{2, 3}));
    // A counter that changes every frame never grows the cache past its bound.
    for (int i = 0; i < 1000; ++i) cache.insert(std::to_string(i), i);
    EXPECT_EQ(cache.size(), 3u);
  }
  // 1001 evicted by inserts, one replaced, and the last three go with the cache.
  EXPECT_EQ(evicted.size(), 1001u + 1u + 3u);
}

}  // namespace
}  // namespace crowdhop::sdl
