// The animated GIF the game writes of itself, read back by a small independent decoder: the
// header, the palette, the looping, and every frame's pixels through the LZW code widths and
// table resets.
#include "frontend/core/gif_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crowdhop::frontend {
namespace {

// The result of a read: ok stays false until the trailer byte is reached, so a stream that breaks
// off or holds an unknown block counts as failed even if earlier frames were kept. A delay of -1
// means no graphic control block was met.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0, frames = 0, delay = -1;
  bool loops = false;
  std::vector<std::vector<std::uint8_t>> indices;  // per frame
};

// Reads the image data of one frame: LZW codes packed least significant bit first.
bool decodeLzw(const std::vector<std::uint8_t>& f, size_t& p, size_t pixels,
               std::vector<std::uint8_t>& out) {
  const int minSize = f[p++];
  std::vector<std::uint8_t> data;
  // Each sub-block is a length byte and that many data bytes, and a zero length ends the list.
  // They are joined before decoding because a code may straddle two blocks.
  while (p < f.size() && f[p] != 0) {
    const size_t n = f[p++];
    data.insert(data.end(), f.begin() + static_cast<long>(p), f.begin() + static_cast<long>(p + n));
    p += n;
  }
  ++p;
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&] {
    table.clear();
    // The two extra slots keep the places of clear and end, so new entries start at clear + 2,
    // which is 258 for a minimum size of 8. Both codes are caught before the lookup, so these
    // slots are never used as pixels.
    for (int i = 0; i < clear + 2; ++i) table.push_back({static_cast<std::uint8_t>(i)});
  };
  reset();
  int width = minSize + 1, prev = -1;
  size_t bit = 0;
  while (bit + static_cast<size_t>(width) <= data.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear) {
      reset();
      width = minSize + 1;
      prev = -1;
      continue;
    }
    if (code == end) break;
    std::vector<std::uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[static_cast<size_t>(code)];
    } else if (code == static_cast<int>(table.size()) && prev >= 0) {
      // A code equal to the table's size names the entry that this same step adds below: the
      // previous string plus its own first byte. A run of colour c sent as c, 258 thus reads 258
      // as c, c.
      entry = table[static_cast<size_t>(prev)];
      entry.push_back(entry[0]);
    } else {
      return false;
    }
    if (prev >= 0 && table.size() < 4096) {
      std::vector<std::uint8_t> added = table[static_cast<size_t>(prev)];
      added.push_back(entry[0]);
      table.push_back(added);
      // The width grows once the table fills it: starting from 258 entries at 9 bits, the 254th
      // addition makes 512 and the next code takes 10 bits. A switch one code early or late would
      // misread all that follows.
      if (table.size() == (1u << width) && width < 12) ++width;
    }
    out.insert(out.end(), entry.begin(), entry.end());
    prev = code;
  }
  return out.size() == pixels;
}

Decoded decode(const std::vector<std::uint8_t>& f) {
  Decoded d;
  if (f.size() < 13 || std::string(f.begin(), f.begin() + 6) != "GIF89a") return d;
  d.width = f[6] | (f[7] << 8);
  d.height = f[8] | (f[9] << 8);
  // The header and screen descriptor take 13 bytes. Size bits of 7 mean 2 << 7 = 256 colours, so
  // the blocks start at 13 + 768 = 781.
  size_t p = 13 + ((f[10] & 0x80) ? 3u * (2u << (f[10] & 7)) : 0u);
  while (p < f.size()) {
    const std::uint8_t b = f[p++];
    if (b == 0x3B) {
      d.ok = true;
      break;
    }
    if (b == 0x21) {
      const std::uint8_t label = f[p++];
      if (label == 0xFF && f[p] == 11 &&
          std::string(f.begin() + static_cast<long>(p + 1),
                      f.begin() + static_cast<long>(p + 12)) == "NETSCAPE2.0")
        d.loops = true;
      if (label == 0xF9) d.delay = f[p + 2] | (f[p + 3] << 8);
      while (f[p] != 0) p += 1u + f[p];
      ++p;
    } else if (b == 0x2C) {
      // Width and height follow the four bytes of left and top. Each frame must cover the whole
      // canvas, and its LZW data must follow the nine descriptor bytes directly.
      const int w = f[p + 4] | (f[p + 5] << 8), h = f[p + 6] | (f[p + 7] << 8);
      p += 9;
      std::vector<std::uint8_t> px;
      if (w != d.width || h != d.height ||
          !decodeLzw(f, p, static_cast<size_t>(w) * static_cast<size_t>(h), px))
        return d;
      d.indices.push_back(px);
      ++d.frames;
    } else {
      return d;
    }
  }
  return d;
}

TEST(GifWriter, FramesReadBackExactlyThroughCodeWidthsAndTableResets) {
  const int w = 97, h = 61;
  GifWriter gif(w, h, 7);
  std::vector<std::vector<std::uint8_t>> expected;
  std::vector<std::uint8_t> rgb(static_cast<size_t>(w * h * 3));
  // A smooth gradient, noise (which fills the code table and forces resets), and one colour.
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::uint8_t> idx;
    for (int i = 0; i < w * h; ++i) {
      // Unsigned multiplication wraps, which scatters the bits the same way on every run, so the
      // noise is repeatable.
      const unsigned v = static_cast<unsigned>(i * 7919 + 13) * 2654435761u;
      std::uint8_t* q = &rgb[static_cast<size_t>(i) * 3];
      const int x = i % w, y = i / w;
      if (frame == 0) {
        q[0] = static_cast<std::uint8_t>(x * 2);
        q[1] = static_cast<std::uint8_t>(y * 4);
        q[2] = static_cast<std::uint8_t>(x + y);
      } else if (frame == 1) {
        q[0] = static_cast<std::uint8_t>(v >> 8);
        q[1] = static_cast<std::uint8_t>(v >> 16);
        q[2] = static_cast<std::uint8_t>(v >> 24);
      } else {
        q[0] = 200, q[1] = 40, q[2] = 90;
      }
      idx.push_back(GifWriter::indexOf(q[0], q[1], q[2]));
    }
    gif.addFrame(rgb.data());
    expected.push_back(idx);
  }
  const Decoded d = decode(gif.bytes());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_TRUE(d.loops);
  EXPECT_EQ(d.delay, 7);
  // Stops the test here on a wrong count, since the loop below indexes three decoded frames.
  ASSERT_EQ(d.frames, 3);
  for (int f = 0; f < 3; ++f)
    EXPECT_EQ(d.indices[static_cast<size_t>(f)], expected[static_cast<size_t>(f)]) << f;
}

TEST(GifWriter, ThePaletteRoundsEveryColourToItsNearestLevels) {
  struct Case {
    std::uint8_t in[3];
    std::uint8_t out[3];
  };
  // Red and blue levels lie 51 apart, so 25 falls to 0 and 26 rises to 51. Green levels lie 42.5
  // apart, so the turn comes between 21 and 22, and 42.5 is stored as 42.
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}},
                        {{255, 255, 255}, {255, 255, 255}},
                        {{250, 130, 10}, {255, 127, 0}},
                        {{25, 21, 25}, {0, 0, 0}},
                        {{26, 22, 26}, {51, 42, 51}}};
  for (const Case& c : cases) {
    std::uint8_t got[3];
    GifWriter::colourOf(GifWriter::indexOf(c.in[0], c.in[1], c.in[2]), got);
    EXPECT_EQ(got[0], c.out[0]);
    EXPECT_EQ(got[1], c.out[1]);
    EXPECT_EQ(got[2], c.out[2]);
  }
}

}  // namespace
}  // namespace crowdhop::frontend
