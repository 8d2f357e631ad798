// Keeps the world labels of a frame legible: each label's screen box is moved sideways to lie
// inside the screen, and a label whose box would overlap a nearer label (or a reserved box, such
// as the level and score text) is left out of the frame. No GL here.
#pragma once

#include <vector>

namespace crowdhop::sdl {

struct LabelBox {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // pixels
  // Out: the sideways move that keeps it on screen, and whether it is drawn.
  float shiftX = 0;
  bool shown = true;

  bool overlaps(const LabelBox& o) const {
    return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
  }
};

// `boxes` in priority order, nearest label first. A label wider than the screen keeps its left
// edge at the margin.
void layoutLabels(std::vector<LabelBox>& boxes, const std::vector<LabelBox>& reserved,
                  float screenWidth, float margin);

}  // namespace crowdhop::sdl
