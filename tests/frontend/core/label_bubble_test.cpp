// A label on its bubble: the text keeps its pixels and its capitals' place, the bubble of the
// backing colour with a white rim lies around it, and a pointer at the bottom middle points down.
#include "frontend/core/label_bubble.hpp"

#include <gtest/gtest.h>

namespace crowdhop::frontend {
namespace {

// A 40 x 30 "text" raster: a solid red block where the capitals stand (rows 8..27).
std::vector<std::uint8_t> textRaster() {
  std::vector<std::uint8_t> rgba(40 * 30 * 4, 0);
  for (int y = 8; y < 28; ++y)
    for (int x = 10; x < 30; ++x) {
      std::uint8_t* p = &rgba[static_cast<size_t>(y * 40 + x) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  return rgba;
}

TEST(LabelBubble, TheTextSitsOnARimmedBubbleThatPointsDown) {
  const engine::Color blue{0.0f, 0.0f, 1.0f, 1.0f};
  const BubbleImage b = onBubble(textRaster(), 40, 30, 8.0f, 20.0f, blue);
  ASSERT_GT(b.width, 40);
  ASSERT_GT(b.height, 30);
  ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width * b.height * 4));
  auto at = [&](int x, int y) { return &b.rgba[static_cast<size_t>(y * b.width + x) * 4]; };
  const int padX = (b.width - 40) / 2;
  const int padTop = static_cast<int>(b.capTop) - 8;
  ASSERT_GE(padTop, 0);
  // The text, unchanged, where it was relative to its capitals.
  const std::uint8_t* text = at(padX + 20, padTop + 18);
  EXPECT_EQ(text[0], 255);
  EXPECT_EQ(text[2], 0);
  EXPECT_EQ(text[3], 255);
  // Beside the text, inside the pill: the backing colour, opaque.
  const std::uint8_t* inside = at(padX + 5, padTop + 18);
  EXPECT_EQ(inside[2], 255);
  EXPECT_EQ(inside[0], 0);
  EXPECT_EQ(inside[3], 255);
  // The corners are clear (the pill is round at its ends).
  EXPECT_EQ(at(0, 0)[3], 0);
  EXPECT_EQ(at(b.width - 1, 0)[3], 0);
  // The pill's left edge is white rim.
  int x = 0;
  const int midY = padTop + 18;
  while (x < b.width && at(x, midY)[3] < 255) ++x;
  ASSERT_LT(x, b.width);
  EXPECT_GT(at(x, midY)[1], 200) << "a white rim, not the blue body, at the edge";
  // The pointer: below the pill, drawn in the middle and clear at the sides.
  const int below = b.height - 3;
  EXPECT_GT(at(b.width / 2, below)[3], 0);
  EXPECT_EQ(at(padX, below)[3], 0);
  EXPECT_EQ(at(b.width - 1 - padX, below)[3], 0);
}

TEST(LabelBubble, APartlyClearBackingStaysPremultiplied) {
  const BubbleImage b = onBubble(textRaster(), 40, 30, 8.0f, 20.0f, {0.0f, 0.0f, 1.0f, 0.5f});
  for (size_t i = 0; i < b.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k) ASSERT_LE(b.rgba[i + k], b.rgba[i + 3]) << "pixel " << i / 4;
}

}  // namespace
}  // namespace crowdhop::frontend
