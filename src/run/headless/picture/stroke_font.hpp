// The PNG's lettering: capitals, digits and a few signs as strokes on a grid four units wide and
// six high (baseline 0, capitals' top 6), drawn as round-capped lines. The SVG names a real font
// instead; the two are laid out alike (anchored at the same point, about the same width).
#pragma once

#include <string_view>
#include <vector>

#include "run/headless/picture/picture.hpp"

namespace crowdhop::picture {

struct Glyph {
  float advance = 0.0f;                     // grid units to the next glyph's origin
  std::vector<std::vector<Point>> strokes;  // y up from the baseline
};

// The glyph of `c` (lower case is drawn as capitals); a character it has no glyph for is a space.
const Glyph& strokeGlyph(char c);
// The width of `text` in grid units.
float strokeTextWidth(std::string_view text);

}  // namespace crowdhop::picture
