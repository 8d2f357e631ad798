// The glyph atlas: a file round-trips, damaged files are refused, and labels drawn from the
// distance field have their fill inside the glyph, the outline around it, and nothing beyond.
#include "frontend/core/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace crowdhop::frontend {
namespace {

// One square glyph 'I' (a 20x20 box with an 8 pixel distance margin) and a space.
GlyphAtlas squareAtlas() {
  GlyphAtlas a;
  a.emPixels = 32;
  a.spread = 8;
  a.ascender = 30;
  a.descender = -8;
  a.capHeight = 20;
  const int box = 36, inner0 = 8, inner1 = 28;
  a.width = box;
  a.height = box;
  a.sdf.resize(static_cast<size_t>(box * box));
  for (int y = 0; y < box; ++y) {
    for (int x = 0; x < box; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      // Signed distance to the square [8, 28]^2, positive inside.
      const float dx = std::max(static_cast<float>(inner0) - cx, cx - static_cast<float>(inner1));
      const float dy = std::max(static_cast<float>(inner0) - cy, cy - static_cast<float>(inner1));
      const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
      // Outside, the distance runs to the nearest edge or corner. Inside, dx and dy are both
      // negative and the larger belongs to the nearest edge, so negating it gives a positive
      // depth.
      const float d = outside > 0 ? -outside : -std::max(dx, dy);
      // The edge maps to 128 and the spread of 8 pixels to the full range either way. Half a pixel
      // inside gives 136, half a pixel outside 120, and 8 or more inside would reach 256, hence
      // the clamp to 255.
      const float v = std::clamp(128.0f + d / a.spread * 128.0f, 0.0f, 255.0f);
      a.sdf[static_cast<size_t>(y * box + x)] = static_cast<std::uint8_t>(std::lround(v));
    }
  }
  a.glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 10});
  // The offsets -8 and 28 make up for the 8 pixel margin: the square itself starts at the pen and
  // rises to the capital height of 20.
  a.glyphs.push_back({'I', 0, 0, box, box, -8, 28, 24});
  return a;
}

struct Px {
  int r, g, b, a;
};
Px at(const TextPixels& t, int x, int y) {
  // Rows are packed from the top with four bytes a pixel. There is no bounds check, so x and y
  // must lie within the raster.
  const std::uint8_t* p =
      &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(GlyphAtlas, FileRoundTripsAndDamagedFilesAreRefused) {
  const GlyphAtlas a = squareAtlas();
  const std::vector<std::uint8_t> bytes = a.serialize();
  GlyphAtlas b;
  std::string error;
  ASSERT_TRUE(GlyphAtlas::parse(bytes, b, error)) << error;
  EXPECT_EQ(b.sdf, a.sdf);
  ASSERT_NE(b.find('I'), nullptr);
  EXPECT_EQ(b.find('I')->advance, 24.0f);
  EXPECT_EQ(b.find('X'), nullptr);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}},
                             {"cut in the header", {bytes.begin(), bytes.begin() + 20}},
                             {"cut in the pixels", {bytes.begin(), bytes.end() - 1}},
                             {"one byte too many", bytes}};
  // This must come before the next push_back, while the last case is still the one that needs the
  // extra byte.
  cases.back().bytes.push_back(0);
  Case badMagic{"wrong magic", bytes};
  badMagic.bytes[0] = 'X';
  cases.push_back(badMagic);
  Case badBox{"glyph outside the atlas", bytes};
  // The offset is 84: the second record starts at 72 and its width follows three 4-byte fields.
  // The box then claims 200 pixels in an atlas only 36 wide.
  badBox.bytes[40 + 32 + 12] = 200;  // the second glyph's width (header 40, record 32 bytes)
  cases.push_back(badBox);
  for (const Case& c : cases) {
    GlyphAtlas out;
    EXPECT_FALSE(GlyphAtlas::parse(c.bytes, out, error)) << c.what;
  }
}

TEST(GlyphAtlas, FillInsideOutlineAroundNothingBeyond) {
  const GlyphAtlas atlas = squareAtlas();
  const engine::Color white{1, 1, 1, 1}, green{0, 1, 0, 1};
  // The scales are 1, 2 and 0.5, so the square is drawn 20, 40 and 10 pixels wide while the
  // outline stays at 2. At size 16 those 2 pixels are 4 in the atlas, still within the spread of
  // 8.
  for (int size : {32, 64, 16}) {
    TextPixels t;
    ASSERT_TRUE(renderAtlasText(atlas, "I", size, 2, white, green, t)) << size;
    const float s = static_cast<float>(size) / atlas.emPixels;
    // The square spans [margin, margin + 20 s] across, from the cap top down by 20 s.
    const int margin = 4;
    const int left = margin, right = margin + static_cast<int>(20 * s);
    const int top = static_cast<int>(t.capTop), bottom = static_cast<int>(t.capTop + 20 * s);
    const int midY = (top + bottom) / 2, midX = (left + right) / 2;
    // Exact comparison works because 20, 40 and 10 have exact float values.
    EXPECT_EQ(t.capHeight, 20 * s);
    const Px centre = at(t, midX, midY);
    EXPECT_EQ(centre.r, 255) << size;
    EXPECT_EQ(centre.a, 255) << size;
    const Px ring = at(t, left - 1, midY);  // one pixel outside the edge: outline
    EXPECT_EQ(ring.r, 0) << size;
    EXPECT_EQ(ring.g, 255) << size;
    EXPECT_EQ(ring.a, 255) << size;
    EXPECT_EQ(at(t, 0, 0).a, 0) << size;  // beyond the outline: clear
    EXPECT_EQ(at(t, t.width - 1, midY).a, 0) << size;
  }
}

TEST(GlyphAtlas, BlankTextDrawsNothingAndUnknownCharactersAdvanceAsSpaces) {
  const GlyphAtlas atlas = squareAtlas();
  const engine::Color white{1, 1, 1, 1};
  TextPixels t;
  EXPECT_FALSE(renderAtlasText(atlas, "", 32, 0, white, white, t));
  EXPECT_FALSE(renderAtlasText(atlas, "  \n", 32, 0, white, white, t));
  ASSERT_TRUE(renderAtlasText(atlas, "I", 32, 0, white, white, t));
  // Kept now because the next call draws into the same t.
  const int oneWide = t.width;
  // The last three bytes are one character, U+25B6. Counted byte by byte, the text would grow by
  // four advances of 10 instead of two.
  ASSERT_TRUE(renderAtlasText(atlas, "I?\xE2\x96\xB6", 32, 0, white, white, t));
  EXPECT_EQ(t.width, oneWide + 20);  // two unknown characters, each a space's advance
}

TEST(GlyphAtlas, Utf8DecodesAndMarksMalformedBytes) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> codepoints;
  };
  // A cut-off sequence yields one U+FFFD for each of its bytes, and a stray continuation byte
  // yields one. After a lead byte with no continuation, decoding resumes at the very next byte, so
  // the Z survives.
  const Case cases[] = {{"AB", {'A', 'B'}},
                        {"\xE2\x97\x80", {0x25C0}},
                        {"\xC3\x97x", {0xD7, 'x'}},
                        {"\xF0\x9F\x8E\x89", {0x1F389}},
                        {"\xE2\x97", {0xFFFD, 0xFFFD}},
                        {"\x80Z", {0xFFFD, 'Z'}},
                        {"\xC3Z", {0xFFFD, 'Z'}}};
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.text), c.codepoints) << c.text;
}

}  // namespace
}  // namespace crowdhop::frontend
