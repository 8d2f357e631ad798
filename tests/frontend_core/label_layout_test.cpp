// World labels kept legible: moved inside the screen, and left out where a nearer label or the
// game's screen text already stands.
#include "frontend/core/label_layout.hpp"

#include <gtest/gtest.h>

namespace crowdhop::sdl {
namespace {

TEST(LabelLayout, LabelsAreMovedInsideTheScreen) {
  struct Case {
    const char* what;
    float minX, maxX;
    float shift;
  };
  const Case cases[] = {
      {"inside", 100, 200, 0},
      {"cut at the left", -30, 70, 34},
      {"cut at the right", 480, 560, -24},
      {"wider than the screen keeps its left edge", -100, 700, 104},
  };
  for (const Case& c : cases) {
    std::vector<LabelBox> boxes{{c.minX, 10, c.maxX, 50}};
    layoutLabels(boxes, {}, 540, 4);
    EXPECT_FLOAT_EQ(boxes[0].shiftX, c.shift) << c.what;
    EXPECT_FLOAT_EQ(boxes[0].minX, c.minX + c.shift) << c.what;
    EXPECT_TRUE(boxes[0].shown) << c.what;
  }
}

TEST(LabelLayout, ANearerLabelOrTheScreenTextWinsTheSpot) {
  std::vector<LabelBox> boxes{
      {100, 100, 200, 150},  // nearest
      {150, 120, 260, 170},  // overlaps the nearest: left out
      {210, 100, 300, 150},  // touches only the one left out: shown
      {300, 400, 400, 450},  // under the reserved score text: left out
      {-50, 100, 40, 150},   // moved right to the margin, still clear of the nearest
  };
  const std::vector<LabelBox> reserved{{320, 420, 380, 440}};
  layoutLabels(boxes, reserved, 540, 4);
  EXPECT_TRUE(boxes[0].shown);
  EXPECT_FALSE(boxes[1].shown);
  EXPECT_TRUE(boxes[2].shown);
  EXPECT_FALSE(boxes[3].shown);
  EXPECT_TRUE(boxes[4].shown);
  EXPECT_FLOAT_EQ(boxes[4].maxX, 94);
}

}  // namespace
}  // namespace crowdhop::sdl
