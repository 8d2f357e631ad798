// Test helper: reads PNG files with stb_image, a decoder written apart from the libpng that the
// game writes them with, so a mistake shared by the writer and the reader cannot pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace crowdhop::testing {

struct DecodedPng {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom

  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                   static_cast<size_t>(channels)];
  }
};

// Pixels in the file's own channel count (3 or 4).
DecodedPng decodePng(const std::vector<std::uint8_t>& file);
DecodedPng readPng(const std::string& path);

// How many pixels of rows y0 up to y1 (the last row when -1) pass a test of their red, green and
// blue.
inline int countPixels(const DecodedPng& png, const std::function<bool(int, int, int)>& test,
                       int y0 = 0, int y1 = -1) {
  if (y1 < 0) y1 = png.height;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < png.width; ++x) {
      const std::uint8_t* p = png.at(x, y);
      if (test(p[0], p[1], p[2])) ++n;
    }
  return n;
}

}  // namespace crowdhop::testing
