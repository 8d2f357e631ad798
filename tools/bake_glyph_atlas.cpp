// Bakes the signed-distance glyph atlas of the web build from a font file:
//   crowdhop_bake_glyph_atlas FONT.ttf SCENE_DATA.toml OUT.atlas
// Every character the game can draw: printable ASCII (numbers, and texts made of them), the
// symbols the renderer draws by itself, and every character of the texts the game's labels show
// while the bot plays through the game scene (so a new label's characters come with it). Each is
// rendered by FreeType's distance-field renderer at one em size and packed in rows. A character
// the font lacks stops the bake with its code and the text it is in: the page would draw it as a
// gap.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "frontend/core/glyph_atlas.hpp"
#include "run/headless/drawn_texts.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_scene.hpp"

namespace {

constexpr int kEmPixels = 48;
constexpr int kSpread = 8;  // atlas pixels each way
constexpr int kAtlasWidth = 1024;

struct Bitmap {
  crowdhop::frontend::GlyphAtlas::Glyph glyph;
  std::vector<std::uint8_t> pixels;
};

}  // namespace

int main(int argc, char** argv) {
  using crowdhop::frontend::GlyphAtlas;
  if (argc != 4) {
    std::cerr << "usage: crowdhop_bake_glyph_atlas FONT.ttf SCENE_DATA.toml OUT.atlas\n";
    return 2;
  }
  auto loaded = crowdhop::scenes::loadDesignerValues(argv[2]);
  if (auto* err = std::get_if<crowdhop::scenes::SceneDataError>(&loaded)) {
    std::cerr << "crowdhop_bake_glyph_atlas: " << err->message << "\n";
    return 1;
  }
  const crowdhop::scenes::Game game(std::get<crowdhop::scenes::DesignerValues>(loaded));
  const std::map<std::uint32_t, std::string> characters =
      crowdhop::frontend::atlasCharacters(crowdhop::headless::gameLabelTexts(game));

  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
    std::cerr << "crowdhop_bake_glyph_atlas: cannot open " << argv[1] << "\n";
    return 1;
  }
  FT_Int spread = kSpread;
  FT_Property_Set(lib, "sdf", "spread", &spread);
  FT_Property_Set(lib, "bsdf", "spread", &spread);
  FT_Set_Pixel_Sizes(face, 0, kEmPixels);

  std::vector<Bitmap> bitmaps;
  for (const auto& [cp, text] : characters) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if ((index == 0 && cp != ' ') || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      std::cerr << "crowdhop_bake_glyph_atlas: " << argv[1] << " has no glyph for " << code
                << " (in \"" << text << "\")\n";
      return 1;
    }
    Bitmap b;
    b.glyph.codepoint = cp;
    b.glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    if (cp != ' ' && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      b.glyph.w = static_cast<int>(bm.width);
      b.glyph.h = static_cast<int>(bm.rows);
      b.glyph.left = static_cast<float>(face->glyph->bitmap_left);
      b.glyph.top = static_cast<float>(face->glyph->bitmap_top);
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
          b.pixels.push_back(bm.buffer[static_cast<long>(y) * bm.pitch + x]);
    }
    bitmaps.push_back(std::move(b));
  }

  GlyphAtlas atlas;
  atlas.emPixels = kEmPixels;
  atlas.spread = kSpread;
  atlas.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  atlas.descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
  atlas.capHeight = std::round(0.73f * kEmPixels);
  if (FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING) == 0)
    atlas.capHeight = static_cast<float>(face->glyph->metrics.horiBearingY) / 64.0f;

  // Shelf packing, tallest first.
  std::vector<Bitmap*> order;
  for (Bitmap& b : bitmaps) order.push_back(&b);
  std::sort(order.begin(), order.end(),
            [](Bitmap* a, Bitmap* b) { return a->glyph.h > b->glyph.h; });
  int x = 0, y = 0, shelf = 0;
  for (Bitmap* b : order) {
    if (x + b->glyph.w > kAtlasWidth) {
      x = 0;
      y += shelf + 1;
      shelf = 0;
    }
    b->glyph.x = x;
    b->glyph.y = y;
    x += b->glyph.w + 1;
    shelf = std::max(shelf, b->glyph.h);
  }
  atlas.width = kAtlasWidth;
  atlas.height = y + shelf;
  atlas.sdf.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height), 0);
  for (const Bitmap& b : bitmaps) {
    for (int r = 0; r < b.glyph.h; ++r)
      std::copy_n(b.pixels.begin() + static_cast<long>(r) * b.glyph.w, b.glyph.w,
                  atlas.sdf.begin() + static_cast<long>(b.glyph.y + r) * atlas.width + b.glyph.x);
    atlas.glyphs.push_back(b.glyph);
  }
  std::sort(atlas.glyphs.begin(), atlas.glyphs.end(),
            [](const GlyphAtlas::Glyph& a, const GlyphAtlas::Glyph& b) {
              return a.codepoint < b.codepoint;
            });
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  const std::vector<std::uint8_t> bytes = atlas.serialize();
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "crowdhop_bake_glyph_atlas: cannot write " << argv[3] << "\n";
    return 1;
  }
  std::cout << "glyph atlas: " << atlas.glyphs.size() << " glyphs, " << atlas.width << "x"
            << atlas.height << "\n";
  return 0;
}
