// Test helper: reads PNG files with stb_image, a decoder written apart from the libpng that the
// game writes them with, so a mistake shared by the writer and the reader cannot pass.
#pragma once

#include <cstdint>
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

}  // namespace crowdhop::testing
