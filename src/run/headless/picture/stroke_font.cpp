// The stroke lettering. Each glyph is written as "x y,x y,...;x y,..." (strokes apart by ';').
#include "run/headless/picture/stroke_font.hpp"

#include <array>
#include <cstdlib>
#include <string>

namespace crowdhop::picture {
namespace {

// Turns a table of glyph strings into polylines on a small grid and answers two questions from
// them: how a character is drawn and how wide a text is. The first lookup parses the whole table
// into a font indexed by character code. Later lookups only read it, so callers share one set of
// glyphs. Widths are summed from the same advances that place the glyphs, so spacing is decided in
// one place.
struct GlyphText {
  char c;
  float width;
  const char* strokes;
};

constexpr GlyphText kGlyphs[] = {
    {'A', 4, "0 0,2 6,4 0;0.7 2,3.3 2"},
    {'B', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3;3 3,4 2,4 1,3 0,0 0"},
    {'C', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1"},
    {'D', 4, "0 0,0 6,2.5 6,4 4.5,4 1.5,2.5 0,0 0"},
    {'E', 4, "4 6,0 6,0 0,4 0;0 3,3 3"},
    {'F', 4, "4 6,0 6,0 0;0 3,3 3"},
    {'G', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1,4 3,2.5 3"},
    {'H', 4, "0 0,0 6;4 0,4 6;0 3,4 3"},
    {'I', 2, "1 6,1 0"},
    {'J', 4, "1 6,4 6,4 1,3 0,1 0,0 1"},
    {'K', 4, "0 0,0 6;4 6,0 2;1.3 3.3,4 0"},
    {'L', 4, "0 6,0 0,4 0"},
    {'M', 5, "0 0,0 6,2.5 2.5,5 6,5 0"},
    {'N', 4, "0 0,0 6,4 0,4 6"},
    {'O', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0"},
    {'P', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3"},
    {'Q', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0;2.5 1.5,4 -0.5"},
    {'R', 4, "0 0,0 6,3 6,4 5,4 4,3 3,0 3;2 3,4 0"},
    {'S', 4, "4 5,3 6,1 6,0 5,0 4,1 3,3 3,4 2,4 1,3 0,1 0,0 1"},
    {'T', 4, "0 6,4 6;2 6,2 0"},
    {'U', 4, "0 6,0 1,1 0,3 0,4 1,4 6"},
    {'V', 4, "0 6,2 0,4 6"},
    {'W', 5, "0 6,1.2 0,2.5 4,3.8 0,5 6"},
    {'X', 4, "0 0,4 6;0 6,4 0"},
    {'Y', 4, "0 6,2 3,4 6;2 3,2 0"},
    {'Z', 4, "0 6,4 6,0 0,4 0"},
    {'0', 4, "1 0,0 1,0 5,1 6,3 6,4 5,4 1,3 0,1 0"},
    {'1', 4, "0.8 4.8,2 6,2 0;0.8 0,3.2 0"},
    {'2', 4, "0 5,1 6,3 6,4 5,4 4,0 0,4 0"},
    {'3', 4, "0 5,1 6,3 6,4 5,4 4,3 3,1.5 3;3 3,4 2,4 1,3 0,1 0,0 1"},
    {'4', 4, "3 0,3 6,0 2,4 2"},
    {'5', 4, "4 6,0 6,0 3.4,3 3.4,4 2.4,4 1,3 0,1 0,0 1"},
    {'6', 4, "4 5,3 6,1 6,0 5,0 1,1 0,3 0,4 1,4 2.4,3 3.4,1 3.4,0 2.4"},
    {'7', 4, "0 6,4 6,1.5 0"},
    {'8', 4, "1 3,0 4,0 5,1 6,3 6,4 5,4 4,3 3,1 3,0 2,0 1,1 0,3 0,4 1,4 2,3 3"},
    {'9', 4, "0 1,1 0,3 0,4 1,4 5,3 6,1 6,0 5,0 3.6,1 2.6,3 2.6,4 3.6"},
    {'-', 3, "0.3 3,2.7 3"},
    {'+', 4, "2 1,2 5;0 3,4 3"},
    {'=', 4, "0 2,4 2;0 4,4 4"},
    {'.', 1, "0.5 0,0.5 0"},
    {',', 1, "0.6 0.2,0.2 -1"},
    {':', 1, "0.5 1,0.5 1;0.5 4,0.5 4"},
    {'(', 2, "1.8 6.5,0.6 4.5,0.6 1.5,1.8 -0.5"},
    {')', 2, "0.2 6.5,1.4 4.5,1.4 1.5,0.2 -0.5"},
    {'/', 3, "0 -0.5,3 6.5"},
    {'%', 4, "0 0,4 6;0 5.5,0.9 5.5,0.9 4.5,0 4.5,0 5.5;3.1 1.5,4 1.5,4 0.5,3.1 0.5,3.1 1.5"},
    {'>', 4, "0 5,4 3,0 1"},
    {'<', 4, "4 5,0 3,4 1"},
    {'\'', 1, "0.5 6,0.5 4.5"},
    {'?', 4, "0 5,1 6,3 6,4 5,4 4,2 2.5,2 1.5;2 0,2 0"},
    {'!', 1, "0.5 6,0.5 1.5;0.5 0,0.5 0"},
};

constexpr float kSpacing = 1.5f;  // between glyphs, grid units

// Each ';' opens a new stroke, so "4 6,0 6,0 0;0 3,3 3" gives one of three points and one of two.
// strtof skips the space before y itself. The text must be well formed: where strtof finds no
// number it does not move, and the loop would never reach the end.
std::vector<std::vector<Point>> parseStrokes(const char* text) {
  std::vector<std::vector<Point>> strokes(1);
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const float x = std::strtof(p, &end);
    p = end;
    const float y = std::strtof(p, &end);
    p = end;
    strokes.back().push_back({x, y});
    if (*p == ',') {
      ++p;
    } else if (*p == ';') {
      ++p;
      strokes.emplace_back();
    }
  }
  return strokes;
}

struct Font {
  std::array<Glyph, 128> glyphs;
  Font() {
    // Every slot gets the space's advance, 4.5, before the table overwrites its own characters, so
    // one without an entry has width but no strokes.
    for (Glyph& g : glyphs) g.advance = 3.0f + kSpacing;  // a space
    for (const GlyphText& t : kGlyphs) {
      Glyph& g = glyphs[static_cast<unsigned char>(t.c)];
      g.advance = t.width + kSpacing;
      g.strokes = parseStrokes(t.strokes);
    }
  }
};

const Font& font() {
  // Built on the first call and kept until the program ends, so references to its glyphs stay
  // valid.
  static const Font f;
  return f;
}

}  // namespace

const Glyph& strokeGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Codes from 128 up fall back to the space, which keeps the index inside the array; a UTF-8
  // character of two bytes counts as two spaces.
  const auto i = static_cast<unsigned char>(c);
  return font().glyphs[i < 128 ? i : static_cast<unsigned char>(' ')];
}

float strokeTextWidth(std::string_view text) {
  float w = 0.0f;
  for (char c : text) w += strokeGlyph(c).advance;
  // Every advance includes the gap after its glyph, and the last gap is taken off: "AI" is 5.5 +
  // 3.5 - 1.5 = 7.5.
  return text.empty() ? 0.0f : w - kSpacing;
}

}  // namespace crowdhop::picture
