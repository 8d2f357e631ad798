// Reading and writing the glyph atlas, and drawing labels from its distance field.
#include "frontend/core/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "frontend/core/screen_symbols.hpp"

namespace crowdhop::frontend {
namespace {

// Turns a glyph atlas into bytes and back, and rasterises labels from it on the CPU. Parsing reads
// through a bounds-checked cursor and sorts the glyph table, because the codepoint lookup is a
// binary search. Drawing decodes the UTF-8 text, looks up each codepoint, lays the glyphs along a
// pen line and merges their sampled distances into one field, from which fill and outline coverage
// are taken. The format has no field tags, so writing and reading must go through the fields in
// the same order.
constexpr char kMagic[4] = {'C', 'H', 'G', 'A'};
constexpr std::uint32_t kVersion = 1;

class Writer {
 public:
  // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  // Stores the float's bit pattern through the integer path, so it gets the same byte order and
  // reads back exactly.
  void f32(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    u32(b);
  }
  std::vector<std::uint8_t> bytes;
};

// Keeps a reference to the bytes, not a copy, so the vector must outlive the reader. The position
// must never pass the end, because the remaining size is an unsigned subtraction that would wrap
// to a huge number.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& b) : bytes_(b) {}
  bool u32(std::uint32_t& v) {
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
    return true;
  }
  bool i32(int& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int>(u);
    return true;
  }
  // Infinity and NaN count as a failed read. NaN has to be stopped here, since it would slip
  // through later tests such as `emPixels <= 0`, which are false for it.
  bool f32(float& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, 4);
    return std::isfinite(v);
  }
  size_t left() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }
  // Does no bounds check: the caller must know that n bytes are left.
  void skip(size_t n) { pos_ += n; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Bilinear sample of the distance field, in atlas pixels (positive inside); far outside for
// points off the glyph's box.
float sampleDistance(const GlyphAtlas& a, const GlyphAtlas::Glyph& g, float u, float v) {
  // The lowest distance the field can hold, so a point off the box adds neither fill nor outline.
  const float outside = -a.spread;
  if (u < 0 || v < 0 || u > static_cast<float>(g.w - 1) || v > static_cast<float>(g.h - 1))
    return outside;
  // Truncation equals floor here because negative coordinates have already returned. The second
  // sample of each pair is held at the box edge, so a neighbouring glyph in the atlas is not
  // blended in.
  const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
  const int x1 = std::min(x0 + 1, g.w - 1), y1 = std::min(y0 + 1, g.h - 1);
  const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
  auto at = [&](int x, int y) {
    return static_cast<float>(a.sdf[static_cast<size_t>(g.y + y) * static_cast<size_t>(a.width) +
                                    static_cast<size_t>(g.x + x)]);
  };
  const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
  const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
  const float value = top + (bottom - top) * fy;
  // Byte 128 maps to 0, byte 0 to -spread, and byte 255 to just under +spread (127/128 of it).
  return (value - 128.0f) / 128.0f * a.spread;
}

}  // namespace

// Needs `glyphs` sorted by codepoint. The pointer leads into that vector, so it is lost when the
// vector is resized or reassigned; null means the atlas lacks the codepoint.
const GlyphAtlas::Glyph* GlyphAtlas::find(std::uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codepoint,
                             [](const Glyph& g, std::uint32_t c) { return g.codepoint < c; });
  return it != glyphs.end() && it->codepoint == codepoint ? &*it : nullptr;
}

// The header takes 40 bytes and each glyph 32. A change to the glyph record must also change the
// divisor 32 in parse, and a change of layout needs a new kVersion. The pixel bytes carry no
// length, as parse derives it from width and height.
std::vector<std::uint8_t> GlyphAtlas::serialize() const {
  Writer w;
  for (char c : kMagic) w.bytes.push_back(static_cast<std::uint8_t>(c));
  w.u32(kVersion);
  w.i32(width);
  w.i32(height);
  w.f32(emPixels);
  w.f32(spread);
  w.f32(ascender);
  w.f32(descender);
  w.f32(capHeight);
  w.u32(static_cast<std::uint32_t>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    w.u32(g.codepoint);
    w.i32(g.x);
    w.i32(g.y);
    w.i32(g.w);
    w.i32(g.h);
    w.f32(g.left);
    w.f32(g.top);
    w.f32(g.advance);
  }
  w.bytes.insert(w.bytes.end(), sdf.begin(), sdf.end());
  return w.bytes;
}

bool GlyphAtlas::parse(const std::vector<std::uint8_t>& bytes, GlyphAtlas& out,
                       std::string& error) {
  GlyphAtlas a;
  Reader r(bytes);
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    error = "not a glyph atlas";
    return false;
  }
  r.skip(4);
  std::uint32_t version = 0, count = 0;
  if (!r.u32(version) || version != kVersion) {
    error = "unknown glyph atlas version";
    return false;
  }
  // The order of the tests matters: `count` is read before it is compared with the bytes left.
  // Limiting it to the number of 32-byte records that could still follow keeps a damaged count
  // from causing a huge allocation in the resize below.
  if (!r.i32(a.width) || !r.i32(a.height) || !r.f32(a.emPixels) || !r.f32(a.spread) ||
      !r.f32(a.ascender) || !r.f32(a.descender) || !r.f32(a.capHeight) || !r.u32(count) ||
      a.width <= 0 || a.height <= 0 || a.width > 8192 || a.height > 8192 || a.emPixels <= 0 ||
      a.spread <= 0 || count > r.left() / 32) {
    error = "glyph atlas header is damaged";
    return false;
  }
  a.glyphs.resize(count);
  for (GlyphAtlas::Glyph& g : a.glyphs) {
    if (!r.u32(g.codepoint) || !r.i32(g.x) || !r.i32(g.y) || !r.i32(g.w) || !r.i32(g.h) ||
        !r.f32(g.left) || !r.f32(g.top) || !r.f32(g.advance) || g.x < 0 || g.y < 0 || g.w < 0 ||
        g.h < 0 || g.x + g.w > a.width || g.y + g.h > a.height) {
      error = "glyph atlas table is damaged";
      return false;
    }
  }
  const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
  // Must match exactly, so surplus bytes after the pixels are refused as well as missing ones.
  if (r.left() != pixels) {
    error = "glyph atlas pixels are missing";
    return false;
  }
  a.sdf.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.pos()), bytes.end());
  // The table may come in any order in the file; find depends on this sort.
  std::sort(a.glyphs.begin(), a.glyphs.end(),
            [](const Glyph& x, const Glyph& y) { return x.codepoint < y.codepoint; });
  // `out` is assigned only after every check has passed, so a failed parse leaves the caller's
  // atlas as it was.
  out = std::move(a);
  return true;
}

std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a character, such as a stray continuation byte.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // For a multi-byte lead this catches a sequence cut off by the end of the text, before the
    // loop below would index past it. A single byte always passes.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For C3 A9,
    // 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9.
    std::uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Steps over the lead byte alone, so the bytes after it are decoded afresh and a valid
      // character among them is kept.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::map<std::uint32_t, std::string> atlasCharacters(const std::set<std::string>& labelTexts) {
  std::map<std::uint32_t, std::string> out;
  // emplace keeps the first entry for a codepoint, so ASCII keeps this description even when a
  // symbol or label also uses it.
  for (std::uint32_t c = 32; c < 127; ++c) out.emplace(c, "printable ASCII");
  auto add = [&out](const std::string& text) {
    for (std::uint32_t c : decodeUtf8(text))
      if (c >= 32 && c != 127) out.emplace(c, text);
  };
  for (const char* symbol : kScreenSymbols) add(symbol);
  for (const std::string& text : labelTexts) add(text);
  return out;
}

bool renderAtlasText(const GlyphAtlas& atlas, const std::string& text, int pixelSize, int outlinePx,
                     const engine::Color& fill, const engine::Color& outline, TextPixels& out) {
  if (atlas.glyphs.empty() || text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  pixelSize = std::clamp(pixelSize, 4, 512);
  const float scale = static_cast<float>(pixelSize) / atlas.emPixels;
  // The field only reaches `spread` atlas pixels out: a wider outline would be cut square.
  const float maxOutline = std::max(0.0f, atlas.spread * scale - 1.0f);
  // The outline is at most half the em size and stays a pixel inside the field's reach. With
  // spread 8 and scale 0.5 the reach is 4 and the limit 3, so a pixel at -4 gets no outline
  // coverage.
  const float o = std::min(static_cast<float>(std::clamp(outlinePx, 0, pixelSize / 2)), maxOutline);
  const int margin = 2 + static_cast<int>(std::ceil(o));

  const GlyphAtlas::Glyph* space = atlas.find(' ');
  struct Placed {
    const GlyphAtlas::Glyph* g;
    float x;  // pen position in output pixels, from the left margin
  };
  std::vector<Placed> placed;
  float pen = 0;
  out.missing.clear();
  for (std::uint32_t cp : decodeUtf8(text)) {
    const GlyphAtlas::Glyph* g = atlas.find(cp);
    if (!g) {
      out.missing.push_back(cp);
      // A lacking character is reported and takes the space's advance; if the atlas has no space
      // either, it is dropped without moving the pen.
      g = space;
    }
    if (!g) continue;
    placed.push_back({g, pen});
    pen += g->advance * scale;
  }
  const float ascent = atlas.ascender * scale, descent = -atlas.descender * scale;
  const int w = static_cast<int>(std::ceil(pen)) + 2 * margin;
  const int h = static_cast<int>(std::ceil(ascent + descent)) + 2 * margin;
  const float baseline = static_cast<float>(margin) + ascent;

  // The largest signed distance (output pixels) to any glyph at each pixel.
  std::vector<float> dist(static_cast<size_t>(w) * static_cast<size_t>(h),
                          -std::numeric_limits<float>::infinity());
  for (const Placed& p : placed) {
    const GlyphAtlas::Glyph& g = *p.g;
    if (g.w == 0 || g.h == 0) continue;
    const float left = static_cast<float>(margin) + p.x + g.left * scale;
    const float top = baseline - g.top * scale;
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(w, static_cast<int>(std::ceil(left + static_cast<float>(g.w) * scale)));
    const int y1 = std::min(h, static_cast<int>(std::ceil(top + static_cast<float>(g.h) * scale)));
    for (int y = y0; y < y1; ++y) {
      // Maps the output pixel's centre to atlas coordinates where whole numbers are texel centres,
      // hence both halves. At scale 0.5, the first row below `top` = 10 gives 0.5 / 0.5 - 0.5 =
      // 0.5, midway between two texels.
      const float v = (static_cast<float>(y) + 0.5f - top) / scale - 0.5f;
      for (int x = x0; x < x1; ++x) {
        const float u = (static_cast<float>(x) + 0.5f - left) / scale - 0.5f;
        const float d = sampleDistance(atlas, g, u, v) * scale;
        float& cell =
            dist[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // Glyph boxes can overlap because of their distance margins; the maximum joins the shapes,
        // so one glyph's empty margin does not erase its neighbour.
        cell = std::max(cell, d);
      }
    }
  }

  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  for (size_t i = 0; i < dist.size(); ++i) {
    const float d = dist[i];
    // Distance becomes coverage over a one-pixel ramp: 0.5 on the outline itself, 1 from half a
    // pixel inside.
    const float cf = std::clamp(d + 0.5f, 0.0f, 1.0f) * fill.a;
    const float co = o > 0 ? std::clamp(d + o + 0.5f, 0.0f, 1.0f) * outline.a : 0.0f;
    // Fill over outline with premultiplied colours: cf and co already contain the alphas, so the
    // colours below are not multiplied by them again.
    const float alpha = cf + co * (1.0f - cf);
    const float rgb[3] = {fill.r * cf + outline.r * co * (1.0f - cf),
                          fill.g * cf + outline.g * co * (1.0f - cf),
                          fill.b * cf + outline.b * co * (1.0f - cf)};
    std::uint8_t* px = &out.rgba[i * 4];
    for (int c = 0; c < 3; ++c)
      px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f));
    px[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  }
  out.capHeight = atlas.capHeight * scale;
  out.capTop = baseline - out.capHeight;
  return true;
}

}  // namespace crowdhop::frontend
