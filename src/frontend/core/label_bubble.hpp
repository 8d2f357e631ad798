// A label's text put on a speech bubble: a rounded pill of the label's backing colour with a thin
// white rim, and a pointer at the bottom middle that points down at what the label stands over
// (the crowd's count over its front ball). Works on premultiplied RGBA rows, top to bottom, the
// form the text rasterisers give, so every frontend's labels get the same bubble. No GL here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/visuals.hpp"

namespace crowdhop::frontend {

struct BubbleImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied, rows top to bottom
  float capTop = 0.0f;             // where the text's capitals now begin
};

// The text image (`width` x `height`, with its capitals `capTop` from the top and `capHeight`
// tall) on a bubble of colour `backing`.
BubbleImage onBubble(const std::vector<std::uint8_t>& rgba, int width, int height, float capTop,
                     float capHeight, const engine::Color& backing);

}  // namespace crowdhop::frontend
