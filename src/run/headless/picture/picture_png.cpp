// The picture as a PNG: the shapes are drawn at three times the size with one sample per small
// pixel, averaged down (anti-aliasing), and written as 8-bit RGB with the rows filtered and
// deflated (png_encode.hpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "run/headless/picture/picture.hpp"
#include "run/headless/picture/png_encode.hpp"
#include "run/headless/picture/stroke_font.hpp"

namespace crowdhop::picture {
namespace {

// Rasterises a picture into PNG bytes. pngBytes makes a canvas with three small pixels per picture
// pixel each way, draws the items in list order, averages the result down and hands it to
// encodePng. Each draw overload scales its coordinates by kSamples, then either scans a box with
// an inside test (rectangles, circles) or marks segments in a mask (lines, lettering). Both ways
// end in blend, which mixes colour straight into one shared RGB buffer without alpha, so a later
// item covers an earlier one.
constexpr int kSamples = 3;  // small pixels per pixel, each way

// Capitals stand 0.72 of the font size, six grid units: one grid unit in font sizes.
constexpr float kGridPerSize = 0.72f / 6.0f;
// The strokes of the lettering, in font sizes: about as heavy as a bold face.
constexpr float kStrokePerSize = 0.14f;

class Canvas {
 public:
  Canvas(int width, int height, Rgba background)
      : w_(width * kSamples), h_(height * kSamples), rgb_(static_cast<size_t>(w_) * h_ * 3) {
    for (size_t i = 0; i < rgb_.size(); i += 3) {
      rgb_[i] = background.r;
      rgb_[i + 1] = background.g;
      rgb_[i + 2] = background.b;
    }
  }

  void draw(const Rect& r) {
    const float s = kSamples;
    const float x = r.x * s, y = r.y * s, w = r.width * s, h = r.height * s, rad = r.radius * s;
    const float sw = r.stroke.a && r.strokeWidth > 0.0f ? r.strokeWidth * s : 0.0f;
    fillWhere(x - sw, y - sw, x + w + sw, y + h + sw, r.fill,
              [&](float px, float py) { return inRoundRect(px, py, x, y, w, h, rad); });
    if (sw > 0.0f) {
      // The stroke is centred on the edge: a width of 2 gives sw = 6 and o = 3 small pixels, one
      // picture pixel each side. The corner radius shifts by the same amount to keep the ring
      // even. A stroke wider than the rectangle leaves no inner shape, and inRoundRect then
      // returns false, so the whole area is painted.
      const float o = sw * 0.5f;
      fillWhere(x - sw, y - sw, x + w + sw, y + h + sw, r.stroke, [&](float px, float py) {
        return inRoundRect(px, py, x - o, y - o, w + sw, h + sw, rad + o) &&
               !inRoundRect(px, py, x + o, y + o, w - sw, h - sw, std::max(rad - o, 0.0f));
      });
    }
  }

  void draw(const Circle& c) {
    const float s = kSamples;
    const float cx = c.cx * s, cy = c.cy * s, r = c.r * s;
    const float sw = c.stroke.a && c.strokeWidth > 0.0f ? c.strokeWidth * s : 0.0f;
    const float reach = r + sw;
    fillWhere(cx - reach, cy - reach, cx + reach, cy + reach, c.fill,
              [&](float px, float py) { return hypot2(px - cx, py - cy) <= r * r; });
    if (sw > 0.0f) {
      // The inner radius stops at 0, because d is compared with its square: a negative value would
      // square to a positive one and leave a hole in the middle.
      const float in = std::max(r - sw * 0.5f, 0.0f), out = r + sw * 0.5f;
      fillWhere(cx - reach, cy - reach, cx + reach, cy + reach, c.stroke, [&](float px, float py) {
        const float d = hypot2(px - cx, py - cy);
        return d <= out * out && d >= in * in;
      });
    }
  }

  void draw(const Line& l) {
    std::vector<std::pair<Point, Point>> segments;
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
      segments.push_back({scaled(l.points[i]), scaled(l.points[i + 1])});
    // A single point becomes a segment of zero length, which the round caps turn into a dot.
    if (l.points.size() == 1) segments.push_back({scaled(l.points[0]), scaled(l.points[0])});
    strokes(segments, l.width * kSamples, l.stroke);
  }

  void draw(const Text& t) {
    // Picture pixels per grid unit: size 12 gives 1.44, so a capital of six units stands 8.64
    // high.
    const float unit = t.size * kGridPerSize;
    const float width = strokeTextWidth(t.text) * unit;
    float x = t.anchor == Anchor::Middle ? t.x - width * 0.5f
              : t.anchor == Anchor::End  ? t.x - width
                                         : t.x;
    std::vector<std::pair<Point, Point>> segments;
    for (char c : t.text) {
      const Glyph& g = strokeGlyph(c);
      for (const std::vector<Point>& stroke : g.strokes) {
        // Glyph points count upwards from the baseline while picture y grows downwards, hence the
        // minus. x is captured by reference, so each glyph lands at the current pen position.
        auto at = [&](Point p) { return scaled({x + p.x * unit, t.y - p.y * unit}); };
        for (size_t i = 0; i + 1 < stroke.size(); ++i)
          segments.push_back({at(stroke[i]), at(stroke[i + 1])});
        if (stroke.size() == 1) segments.push_back({at(stroke[0]), at(stroke[0])});
      }
      x += g.advance * unit;
    }
    const float pen = t.size * kStrokePerSize * kSamples;
    // The outline goes first for the whole text, wider than the pen by outlineWidth on each side.
    // The fill then covers its middle, and no letter's outline lies over its neighbour.
    if (t.outline.a && t.outlineWidth > 0.0f)
      strokes(segments, pen + 2.0f * t.outlineWidth * kSamples, t.outline);
    strokes(segments, pen, t.fill);
  }

  // The picture at its own size: each pixel the mean of its small pixels.
  std::vector<uint8_t> downsampled() const {
    const int w = w_ / kSamples, h = h_ / kSamples;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          int sum = 0;
          for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx)
              sum +=
                  rgb_[(static_cast<size_t>(y * kSamples + sy) * w_ + x * kSamples + sx) * 3 + ch];
          // Adding half the divisor rounds to nearest: eight samples of 255 and one of 0 sum to
          // 2040, and 2044 / 9 gives 227.
          out[(static_cast<size_t>(y) * w + x) * 3 + ch] =
              static_cast<uint8_t>((sum + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    return out;
  }

 private:
  // The squared length, with no root taken: callers compare it with a squared radius.
  static float hypot2(float dx, float dy) { return dx * dx + dy * dy; }
  static Point scaled(Point p) { return {p.x * kSamples, p.y * kSamples}; }

  static bool inRoundRect(float px, float py, float x, float y, float w, float h, float r) {
    if (w <= 0.0f || h <= 0.0f || px < x || py < y || px > x + w || py > y + h) return false;
    // Capping the radius at half the shorter side also keeps the lower bounds of the clamps below
    // from passing the upper ones.
    r = std::min({r, w * 0.5f, h * 0.5f});
    if (r <= 0.0f) return true;
    // The nearest point of the rectangle shrunk by r. Only in the corner areas do both coordinates
    // differ from it, so only there does the distance test cut anything off.
    const float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
    return hypot2(px - cx, py - cy) <= r * r;
  }

  // Blends `colour` into every small pixel of the box whose centre `inside` accepts.
  template <class Inside>
  void fillWhere(float x0, float y0, float x1, float y1, Rgba colour, Inside inside) {
    if (colour.a == 0) return;
    // The box is widened to whole small pixels and clipped to the canvas, so shapes may hang over
    // the edge; one wholly outside leaves the loops empty.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x)
        if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) blend(x, y, colour);
  }

  // Round-capped segments of one width, blended once where they overlap.
  void strokes(const std::vector<std::pair<Point, Point>>& segments, float width, Rgba colour) {
    if (segments.empty() || colour.a == 0 || width <= 0.0f) return;
    const float half = width * 0.5f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& [a, b] : segments) {
      x0 = std::min({x0, a.x, b.x});
      y0 = std::min({y0, a.y, b.y});
      x1 = std::max({x1, a.x, b.x});
      y1 = std::max({y1, a.y, b.y});
    }
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - half)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - half)));
    const int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1 + half)));
    const int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1 + half)));
    if (ix0 > ix1 || iy0 > iy1) return;
    const int mw = ix1 - ix0 + 1;
    // Segments are collected here before any colour is mixed, since blending them one by one would
    // show a translucent line's joints as darker spots.
    std::vector<uint8_t> mask(static_cast<size_t>(mw) * (iy1 - iy0 + 1), 0);
    for (const auto& [a, b] : segments) {
      const int sx0 = std::max(ix0, static_cast<int>(std::floor(std::min(a.x, b.x) - half)));
      const int sy0 = std::max(iy0, static_cast<int>(std::floor(std::min(a.y, b.y) - half)));
      const int sx1 = std::min(ix1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half)));
      const int sy1 = std::min(iy1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half)));
      const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      for (int y = sy0; y <= sy1; ++y)
        for (int x = sx0; x <= sx1; ++x) {
          const float px = static_cast<float>(x) + 0.5f - a.x,
                      py = static_cast<float>(y) + 0.5f - a.y;
          // The nearest point along the segment, held between its ends, which makes the caps
          // round. From (0,0) to (10,0), the point (12,1) gives t = 1 and a squared distance of 5,
          // inside for a half width of 3. A zero length takes t = 0 to avoid dividing by zero.
          const float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
          if (hypot2(px - t * dx, py - t * dy) <= half * half)
            mask[static_cast<size_t>(y - iy0) * mw + (x - ix0)] = 1;
        }
    }
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x)
        if (mask[static_cast<size_t>(y - iy0) * mw + (x - ix0)]) blend(x, y, colour);
  }

  void blend(int x, int y, Rgba c) {
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * w_ + x) * 3];
    if (c.a == 255) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      return;
    }
    const int a = c.a;
    // The 127 rounds to nearest: 200 under black at alpha 128 gives 25527 / 255 = 100, where plain
    // division would give 99.
    p[0] = static_cast<uint8_t>((p[0] * (255 - a) + c.r * a + 127) / 255);
    p[1] = static_cast<uint8_t>((p[1] * (255 - a) + c.g * a + 127) / 255);
    p[2] = static_cast<uint8_t>((p[2] * (255 - a) + c.b * a + 127) / 255);
  }

  // Canvas size in small pixels. Both stay declared before rgb_, whose size is computed from them
  // during initialisation.
  int w_, h_;
  std::vector<uint8_t> rgb_;
};

}  // namespace

std::string pngBytes(const Picture& p) {
  Canvas canvas(p.width, p.height, p.background);
  for (const Item& item : p.items) std::visit([&canvas](const auto& i) { canvas.draw(i); }, item);
  return encodePng(p.width, p.height, canvas.downsampled());
}

}  // namespace crowdhop::picture
