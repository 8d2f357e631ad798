// Text without a font library at run time: a signed-distance glyph atlas (baked from a font by
// tools/bake_glyph_atlas) and the label rasteriser that draws text from it, filled and outlined,
// sharp at any size. The distance field stores, per atlas pixel, the signed distance to the
// glyph outline (positive inside), so one atlas serves every label size and outline width.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/visuals.hpp"

namespace crowdhop::frontend {

struct GlyphAtlas {
  struct Glyph {
    std::uint32_t codepoint = 0;
    // The glyph's box in the atlas, in atlas pixels (including the distance margin).
    int x = 0, y = 0, w = 0, h = 0;
    // Pen to the box's left edge, baseline to the box's top edge (up is positive), and the
    // advance, all in pixels at the atlas's em size.
    float left = 0, top = 0, advance = 0;
  };
  int width = 0, height = 0;
  float emPixels = 0;             // the em size the atlas was rendered at
  float spread = 0;               // distance in atlas pixels that the 0..255 range covers each way
  float ascender = 0;             // baseline to the top of the line, at emPixels
  float descender = 0;            // baseline to the bottom of the line (negative), at emPixels
  float capHeight = 0;            // height of a capital H, at emPixels
  std::vector<Glyph> glyphs;      // sorted by codepoint
  std::vector<std::uint8_t> sdf;  // width x height, rows top to bottom; 128 is the outline

  const Glyph* find(std::uint32_t codepoint) const;
  // The atlas file: a small little-endian header, the glyph table, then the distance bytes.
  std::vector<std::uint8_t> serialize() const;
  // False with `error` filled for a file that is not a whole atlas.
  static bool parse(const std::vector<std::uint8_t>& bytes, GlyphAtlas& out, std::string& error);
};

struct TextPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;      // premultiplied, rows top to bottom
  float capTop = 0.0f;                 // pixels from the top row to the top of a capital letter
  float capHeight = 0.0f;              // height of a capital letter in pixels
  std::vector<std::uint32_t> missing;  // characters of the text the atlas lacks
};

// Draws UTF-8 text at an em size in pixels, with an outline of `outlinePx` outside the glyphs
// (fill over outline). Characters the atlas lacks draw as a space. False for text that draws
// nothing (empty or blank).
bool renderAtlasText(const GlyphAtlas& atlas, const std::string& text, int pixelSize, int outlinePx,
                     const engine::Color& fill, const engine::Color& outline, TextPixels& out);

// The codepoints of UTF-8 text; a malformed byte reads as U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

// The characters an atlas for the game must hold, each with a text it comes from: printable
// ASCII (numbers, and texts made of them), the symbols the renderer draws by itself, and every
// character of the labels' texts (control characters left out).
std::map<std::uint32_t, std::string> atlasCharacters(const std::set<std::string>& labelTexts);

}  // namespace crowdhop::frontend
