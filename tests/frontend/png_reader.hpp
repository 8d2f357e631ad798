// Test helper: reads back the PNGs that the screenshot encoder writes (8-bit RGB or RGBA, no
// interlace, stored deflate blocks), checking every chunk CRC and the zlib Adler-32 on the way.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/sdl/png_writer.hpp"

namespace crowdhop::testing {

// Decodes a PNG held in memory into plain pixel rows, accepting only a narrow subset of the
// format. decodePng() walks the chunks and gathers the compressed data, unpacks the stored blocks,
// then strips the filter byte from each row; readPng() loads a file and hands it over. The first
// failed check stops the work and leaves a message in error. Callers must see ok as true before
// using the size or calling at().
struct DecodedPng {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom

  // Points to the first channel of a pixel. With width 3 and 4 channels, (1, 1) is at (1 * 3 + 1)
  // * 4 = 16. Coordinates are not checked.
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                   static_cast<size_t>(channels)];
  }
};

// Reads a big-endian number. Each byte is widened to unsigned first, so a top byte above 0x7F does
// not shift into a sign bit.
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

inline DecodedPng decodePng(const std::vector<std::uint8_t>& f) {
  DecodedPng out;
  auto fail = [&](const std::string& why) {
    out.error = why;
    return out;
  };
  static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (f.size() < 8 || !std::equal(kSig, kSig + 8, f.begin())) return fail("bad signature");
  std::vector<std::uint8_t> z;
  size_t pos = 8;
  bool end = false;
  while (!end) {
    // 12 bytes is the smallest chunk: length, type and CRC of 4 bytes each, with no data.
    if (pos + 12 > f.size()) return fail("truncated chunk");
    const std::uint32_t len = be32(&f[pos]);
    if (pos + 12 + len > f.size()) return fail("chunk past the end");
    const std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
    const std::uint32_t crc = be32(&f[pos + 8 + len]);
    // The CRC covers the type and the data but not the length, hence len + 4.
    if (crc != sdl::crc32(&f[pos + 4], len + 4)) return fail("CRC mismatch in " + type);
    const std::uint8_t* d = &f[pos + 8];
    if (type == "IHDR") {
      out.width = static_cast<int>(be32(d));
      out.height = static_cast<int>(be32(d + 4));
      if (d[8] != 8 || d[12] != 0) return fail("unsupported depth or interlace");
      out.channels = d[9] == 6 ? 4 : d[9] == 2 ? 3 : 0;
      if (!out.channels) return fail("unsupported colour type");
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // unpacking.
      z.insert(z.end(), d, d + len);
    } else if (type == "IEND") {
      end = true;
    }
    // Chunks of other types have their CRC checked and are then skipped.
    pos += 12 + len;
  }
  // Two header bytes plus a four-byte checksum make 6 the minimum. The header, read as one 16-bit
  // number, must divide by 31, as 0x7801 = 30721 = 31 * 991 does, and a low nibble of 8 means
  // deflate.
  if (z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[0] & 0x0F) != 8)
    return fail("bad zlib header");
  std::vector<std::uint8_t> raw;
  size_t p = 2;
  for (bool last = false; !last;) {
    // A stored block starts with 5 bytes: one of flags, two of length, two of the length's
    // complement.
    if (p + 5 > z.size()) return fail("truncated deflate block");
    last = z[p] & 1;
    if (((z[p] >> 1) & 3) != 0) return fail("not a stored block");
    const unsigned len = z[p + 1] | (z[p + 2] << 8);
    const unsigned nlen = z[p + 3] | (z[p + 4] << 8);
    // A length of 5 must come with 0xFFFA.
    if ((len ^ 0xFFFFu) != nlen) return fail("stored length check");
    p += 5;
    if (p + len > z.size()) return fail("stored block past the end");
    raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p),
               z.begin() + static_cast<std::ptrdiff_t>(p + len));
    p += len;
  }
  // Exactly the checksum must remain, so trailing bytes fail as well. It is big-endian, unlike the
  // block lengths.
  if (p + 4 != z.size() || be32(&z[p]) != sdl::adler32(raw.data(), raw.size()))
    return fail("Adler-32 mismatch");
  const size_t row = static_cast<size_t>(out.width) * static_cast<size_t>(out.channels);
  // Every row has one filter byte in front: 3 by 2 RGBA needs (12 + 1) * 2 = 26 bytes.
  if (raw.size() != (row + 1) * static_cast<size_t>(out.height)) return fail("wrong data size");
  for (int y = 0; y < out.height; ++y) {
    const size_t r = static_cast<size_t>(y) * (row + 1);
    // Filter 0 leaves the bytes as they are, so a row can be copied without undoing anything.
    if (raw[r] != 0) return fail("unexpected row filter");
    out.pixels.insert(out.pixels.end(), raw.begin() + static_cast<std::ptrdiff_t>(r + 1),
                      raw.begin() + static_cast<std::ptrdiff_t>(r + 1 + row));
  }
  out.ok = true;
  return out;
}

inline DecodedPng readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DecodedPng d;
    d.error = "cannot open " + path;
    return d;
  }
  return decodePng(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace crowdhop::testing
