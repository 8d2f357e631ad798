// The bubble behind a label, drawn with signed distances for smooth edges at any size.
#include "frontend/core/label_bubble.hpp"

#include <algorithm>
#include <cmath>

namespace crowdhop::frontend {
namespace {

// Signed distance from p to a rectangle of half size (hx, hy) with corners rounded by r, centred
// at the origin: negative inside.
float roundedRect(float px, float py, float hx, float hy, float r) {
  const float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace

BubbleImage onBubble(const std::vector<std::uint8_t>& rgba, int width, int height, float capTop,
                     float capHeight, const engine::Color& backing) {
  const float cap = std::max(capHeight, 1.0f);
  const float rim = std::max(1.0f, cap * 0.09f);
  // The pill spans the text's capitals with room around them (not the text's whole raster,
  // which leaves space for descenders and outlines); the pointer hangs below it.
  const float room = cap * 0.45f + rim;
  const float pointer = cap * 0.45f;
  const int padX = static_cast<int>(std::ceil(cap * 0.75f));
  const int padTop = static_cast<int>(std::ceil(std::max(0.0f, room + 1.0f - capTop)));
  const float bodyTop = static_cast<float>(padTop) + capTop - room;
  const float bodyBottom = static_cast<float>(padTop) + capTop + cap + room;
  const float tipY = bodyBottom + pointer;
  BubbleImage out;
  out.width = width + 2 * padX;
  out.height = std::max(padTop + height, static_cast<int>(std::ceil(tipY)) + 1);
  out.capTop = capTop + static_cast<float>(padTop);
  out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);

  const float cx = static_cast<float>(out.width) * 0.5f;
  const float cy = (bodyTop + bodyBottom) * 0.5f;
  const float hy = (bodyBottom - bodyTop) * 0.5f;
  const float hx = std::max(static_cast<float>(out.width) * 0.5f - 1.0f, hy);
  const float baseHalf = cap * 0.38f;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float d = roundedRect(px - cx, py - cy, hx, hy, hy);
      // The pointer: a triangle from the pill's bottom edge down to its tip.
      if (py > cy && py < tipY) {
        const float t = (py - (bodyBottom - rim)) / (tipY - (bodyBottom - rim));
        const float half = baseHalf * (1.0f - std::clamp(t, 0.0f, 1.0f));
        d = std::min(d, std::fabs(px - cx) - half);
      }
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      // White rim outside, the backing colour within.
      const float inner = std::clamp(0.5f - (d + rim), 0.0f, 1.0f);
      const float a = cover * backing.a;
      const float r = (backing.r * inner + (1.0f - inner)) * a;
      const float g = (backing.g * inner + (1.0f - inner)) * a;
      const float b = (backing.b * inner + (1.0f - inner)) * a;
      std::uint8_t* o = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                   static_cast<size_t>(x)) *
                                  4];
      o[0] = static_cast<std::uint8_t>(std::lround(r * 255.0f));
      o[1] = static_cast<std::uint8_t>(std::lround(g * 255.0f));
      o[2] = static_cast<std::uint8_t>(std::lround(b * 255.0f));
      o[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  // The text over it (premultiplied "over").
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* t =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      if (t[3] == 0) continue;
      std::uint8_t* o =
          &out.rgba[(static_cast<size_t>(y + padTop) * static_cast<size_t>(out.width) +
                     static_cast<size_t>(x + padX)) *
                    4];
      const int keep = 255 - t[3];
      for (int k = 0; k < 4; ++k)
        o[k] = static_cast<std::uint8_t>(t[k] + (o[k] * keep + 127) / 255);
    }
  return out;
}

}  // namespace crowdhop::frontend
