// Where the world labels of a frame stand on the screen, and which are drawn: each faces the
// camera centred on its own object (a gate's label on its own platform, never moved aside), at
// its size or narrower to keep within its width limit, fades out as it comes near the camera
// (a passed gate's label does not hang over the lower screen), and is left out where it would
// cover a nearer label or a reserved box such as the level and score text. No GL here.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/math.hpp"
#include "frontend/core/frame_builder.hpp"

namespace crowdhop::frontend {

struct LabelBox {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // pixels
  // Out: whether it is drawn.
  bool shown = true;

  bool overlaps(const LabelBox& o) const {
    return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
  }
};

// `boxes` in priority order: each is shown unless it overlaps a reserved box or one shown before
// it.
void layoutLabels(std::vector<LabelBox>& boxes, const std::vector<LabelBox>& reserved);

// The size of a label's rasterised text, in its texture's pixels.
struct LabelMetrics {
  float width = 0, height = 0;
  float capTop = 0;     // from the top row to the top of a capital
  float capHeight = 0;  // of a capital
};

// A world label as it is drawn: a quad facing the camera (its bottom-left corner and its two
// sides, in world units), its box on the screen and how much of it shows.
struct PlacedLabel {
  std::size_t index = 0;  // into the frame's worldLabels
  engine::Vec3 origin, right, up;
  LabelBox box;
  float alpha = 1.0f;
};

// How much of a label shows at a depth in front of the camera: all of it up to the camera's fade
// start, none nearer than its fade end; always all for a label that does not fade near.
float nearFade(const CameraView& camera, const engine::TextLabel& label, float depth);

// Places the frame's world labels. `measure` gives the size of a label's text by its index in
// `frame.worldLabels` (false: it draws nothing). Labels shown whole take their places nearest
// first; labels fading out give way to them; overlays (TextLabel::overlay) take part in none of
// it and are drawn over all. `out` holds the labels to draw, far to near, overlays last.
void placeWorldLabels(const FrameScene& frame,
                      const std::function<bool(std::size_t, LabelMetrics&)>& measure,
                      const std::vector<LabelBox>& reserved, std::vector<PlacedLabel>& out);

}  // namespace crowdhop::frontend
