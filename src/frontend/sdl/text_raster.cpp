// Font lookup and text rasterising.
#include "frontend/sdl/text_raster.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/text_limit.hpp"

namespace crowdhop::sdl {

// Finds a bold font file and turns strings into RGBA pictures with the fill laid over an optional
// outline. The path found here goes to open(), which tests it and keeps it for later; render()
// then gets a font for each size and outline width from a cache, draws the text in white and mixes
// the coverage with the colours. SDL_ttf has to be started before a font is opened, and the fonts
// are closed before it is shut down. The lookup prefers DejaVu Sans, falls back to the generic
// sans-serif family, and accepts only a file that can be opened for reading.
std::string findBoldSansFont(std::string& error) {
  if (!FcInit()) {
    error = "fontconfig could not be initialised";
    return {};
  }
  std::string file;
  for (const char* query : {"DejaVu Sans:bold", "sans-serif:bold"}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) continue;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) continue;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      // Copied because the path belongs to the match and is gone once that is destroyed.
      const std::string candidate(reinterpret_cast<const char*>(path));
      if (std::ifstream(candidate, std::ios::binary).good()) file = candidate;
    }
    FcPatternDestroy(match);
    if (!file.empty()) return file;
  }
  error = "no bold sans-serif font found through fontconfig (install fonts-dejavu-core)";
  return {};
}

// Fonts must be closed before TTF_Quit(), which runs only if open() started the library here.
TextRasterizer::~TextRasterizer() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (initedTtf_) TTF_Quit();
}

// Opens the font once at a trial size, so that a bad file is reported here with a reason and not
// at the first text drawn. The path is stored only after that succeeds.
bool TextRasterizer::open(const std::string& fontPath, std::string& error) {
  if (!initedTtf_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf could not start: ") + TTF_GetError();
      return false;
    }
    initedTtf_ = true;
  }
  TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 32);
  if (!probe) {
    error = "cannot open the font " + engine::pathForMessage(fontPath) + ": " +
            engine::cutForMessage(TTF_GetError());
    return false;
  }
  TTF_CloseFont(probe);
  path_ = fontPath;
  return true;
}

// The outline width is part of the key because SDL_ttf keeps it as a setting of the font: plain
// and outlined text of one size need separate fonts.
TTF_Font* TextRasterizer::font(int pixelSize, int outlinePx) {
  const auto key = std::make_pair(pixelSize, outlinePx);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Window resizes make new sizes; old ones are not worth keeping around.
  if (fonts_.size() >= 24) {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
  if (!f) return nullptr;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
  fonts_[key] = f;
  return f;
}

// Blank text, a rasteriser that is not open and a failure in SDL or SDL_ttf all return false
// before `out` is touched.
bool TextRasterizer::render(const std::string& text, int pixelSize, int outlinePx,
                            const engine::Color& fill, const engine::Color& outline,
                            TextRaster& out) {
  if (!isOpen() || text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  pixelSize = std::clamp(pixelSize, 4, 512);
  // Depends on the size clamped just above: at 10 pixels the outline is at most 5.
  outlinePx = std::clamp(outlinePx, 0, pixelSize / 2);
  TTF_Font* inner = font(pixelSize, 0);
  TTF_Font* outer = outlinePx > 0 ? font(pixelSize, outlinePx) : nullptr;
  if (!inner || (outlinePx > 0 && !outer)) return false;

  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* a = TTF_RenderUTF8_Blended(inner, text.c_str(), white);
  if (!a) return false;
  SDL_Surface* b = outer ? TTF_RenderUTF8_Blended(outer, text.c_str(), white) : nullptr;
  // RGBA32 means the bytes R, G, B, A in memory on either byte order, which the coverage lookup
  // relies on when it reads byte 3.
  SDL_Surface* fillSurface = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* lineSurface = b ? SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
  if (!fillSurface || (b && !lineSurface)) {
    if (fillSurface) SDL_FreeSurface(fillSurface);
    if (lineSurface) SDL_FreeSurface(lineSurface);
    return false;
  }

  // A transparent margin keeps filtering and mipmaps from bleeding across the edge.
  constexpr int kPad = 2;
  // The outlined glyphs reach this far beyond the plain ones on each side, so the fill is shifted
  // by it to sit centred in its outline.
  const int o = lineSurface ? outlinePx : 0;
  // A fill 100 wide with an outline of 3 needs 106, or the outline surface's width if that is
  // larger, plus 4 for the margin.
  const int w = std::max(fillSurface->w + 2 * o, lineSurface ? lineSurface->w : 0) + 2 * kPad;
  const int h = std::max(fillSurface->h + 2 * o, lineSurface ? lineSurface->h : 0) + 2 * kPad;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);

  // Coverage of a surface at a pixel of the output (white text: alpha is the coverage).
  auto coverage = [](const SDL_Surface* s, int x, int y) -> float {
    // Pixels outside a surface, and a missing outline surface, count as empty; the loop below can
    // therefore visit margins without checks of its own.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0.0f;
    // Rows are stepped by the pitch, since SDL may pad them beyond four bytes a pixel.
    const auto* row =
        static_cast<const std::uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    return static_cast<float>(row[x * 4 + 3]) * (1.0f / 255.0f);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float cf = coverage(fillSurface, x - kPad - o, y - kPad - o) * fill.a;
      const float co = coverage(lineSurface, x - kPad, y - kPad) * outline.a;
      // Fill over outline, premultiplied.
      const float alpha = cf + co * (1.0f - cf);
      // The outline shows only where the fill leaves room. With cf 0.5 and co 1, each gives half
      // its colour and alpha is 0.5 + 1 * 0.5 = 1.
      const float r = fill.r * cf + outline.r * co * (1.0f - cf);
      const float g = fill.g * cf + outline.g * co * (1.0f - cf);
      const float bl = fill.b * cf + outline.b * co * (1.0f - cf);
      std::uint8_t* p =
          &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      // Clamped first, because a colour component above 1 would not fit in a byte.
      p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
      p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
      p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(bl, 0.0f, 1.0f) * 255.0f));
      p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    }
  }
  SDL_FreeSurface(fillSurface);
  if (lineSurface) SDL_FreeSurface(lineSurface);

  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  const int ascent = TTF_FontAscent(inner);
  // The top of a capital H above the baseline serves as the cap height. If the font gives no
  // metrics for it, 0.73 of the size stands in: 23 at 32 pixels.
  if (TTF_GlyphMetrics32(inner, 'H', &minx, &maxx, &miny, &maxy, &advance) != 0)
    maxy = static_cast<int>(std::lround(0.73 * pixelSize));
  out.capHeight = static_cast<float>(maxy);
  // Measured down from the top of the picture: the baseline lies at margin + outline + ascent.
  // With an outline of 3, ascent 30 and cap height 23 the capitals start at 2 + 3 + 30 - 23 = 12.
  out.capTop = static_cast<float>(kPad + o + ascent - maxy);
  return true;
}

}  // namespace crowdhop::sdl
