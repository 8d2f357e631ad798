// Sideways moves and overlap tests of world labels.
#include "frontend/core/label_layout.hpp"

namespace crowdhop::sdl {

void layoutLabels(std::vector<LabelBox>& boxes, const std::vector<LabelBox>& reserved,
                  float screenWidth, float margin) {
  std::vector<const LabelBox*> taken;
  taken.reserve(boxes.size());
  for (LabelBox& b : boxes) {
    b.shiftX = 0;
    if (b.maxX > screenWidth - margin) b.shiftX = screenWidth - margin - b.maxX;
    if (b.minX + b.shiftX < margin) b.shiftX = margin - b.minX;
    b.minX += b.shiftX;
    b.maxX += b.shiftX;
    b.shown = true;
    for (const LabelBox& r : reserved)
      if (b.overlaps(r)) b.shown = false;
    for (const LabelBox* t : taken)
      if (b.shown && b.overlaps(*t)) b.shown = false;
    if (b.shown) taken.push_back(&b);
  }
}

}  // namespace crowdhop::sdl
