// A flat picture of simple shapes (rectangles, lines, circles, text) in pixels, drawn in order,
// written as SVG text or as a PNG file of the same layout. The track picture is made of these; so
// is any other picture a tool wants to show without a window.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace crowdhop::picture {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Point {
  float x = 0.0f, y = 0.0f;
};

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  Rgba fill;
  Rgba stroke{0, 0, 0, 0};
  float strokeWidth = 0.0f;
  float radius = 0.0f;  // of the rounded corners
};

struct Line {
  std::vector<Point> points;  // a polyline through them
  Rgba stroke;
  float width = 1.0f;
};

struct Circle {
  float cx = 0.0f, cy = 0.0f, r = 0.0f;
  Rgba fill;
  Rgba stroke{0, 0, 0, 0};
  float strokeWidth = 0.0f;
};

enum class Anchor { Start, Middle, End };

// Text on a baseline at y, in capitals, digits and a few signs (the PNG's own lettering has no
// other glyphs); bold, with an optional outline around the letters.
struct Text {
  float x = 0.0f, y = 0.0f;
  std::string text;
  float size = 12.0f;  // the font size in pixels; capitals stand 0.72 of it
  Rgba fill;
  Anchor anchor = Anchor::Start;
  Rgba outline{0, 0, 0, 0};
  float outlineWidth = 0.0f;
};

using Item = std::variant<Rect, Line, Circle, Text>;

struct Picture {
  int width = 0, height = 0;
  Rgba background{255, 255, 255, 255};
  std::string title;  // the SVG's <title>
  std::vector<Item> items;

  template <class T>
  void add(T item) {
    items.emplace_back(std::move(item));
  }
};

// The picture as a standalone SVG document (no scripts, no outside references).
std::string svgText(const Picture& picture);
// The picture as the bytes of a PNG file (8-bit RGB), anti-aliased.
std::string pngBytes(const Picture& picture);

}  // namespace crowdhop::picture
