// The label rasteriser of the web build: the window's TextRasterizer interface, drawn from the
// signed-distance glyph atlas packed into the page instead of a font library. "Opening" a font
// reads the atlas file; the page has one rasteriser, so the atlas is kept beside it here.
#include <fstream>
#include <iterator>

#include "frontend/core/glyph_atlas.hpp"
#include "frontend/sdl/text_raster.hpp"
#include "run/web/web_text_raster.hpp"

namespace crowdhop::sdl {
namespace {

frontend::GlyphAtlas& pageAtlas() {
  static frontend::GlyphAtlas atlas;
  return atlas;
}

std::set<std::uint32_t>& missing() {
  static std::set<std::uint32_t> codepoints;
  return codepoints;
}

}  // namespace

const std::set<std::uint32_t>& missingGlyphs() {
  return missing();
}

TextRasterizer::~TextRasterizer() = default;

bool TextRasterizer::open(const std::string& atlasPath, std::string& error) {
  std::ifstream in(atlasPath, std::ios::binary);
  if (!in) {
    error = "cannot read the glyph atlas " + atlasPath;
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (!frontend::GlyphAtlas::parse(bytes, pageAtlas(), error)) {
    error = atlasPath + ": " + error;
    return false;
  }
  path_ = atlasPath;
  return true;
}

bool TextRasterizer::render(const std::string& text, int pixelSize, int outlinePx,
                            const engine::Color& fill, const engine::Color& outline,
                            TextRaster& out) {
  if (!isOpen()) return false;
  frontend::TextPixels p;
  const bool drawn =
      frontend::renderAtlasText(pageAtlas(), text, pixelSize, outlinePx, fill, outline, p);
  missing().insert(p.missing.begin(), p.missing.end());
  if (!drawn) return false;
  out.width = p.width;
  out.height = p.height;
  out.rgba = std::move(p.rgba);
  out.capTop = p.capTop;
  out.capHeight = p.capHeight;
  return true;
}

}  // namespace crowdhop::sdl
