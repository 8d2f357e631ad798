// The stb_image side of the PNG test helper.
#include "support/png_reader.hpp"

#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace crowdhop::testing {

// Failures come back in the result, with ok still false and error filled in, so callers check ok
// before using pixels.
DecodedPng decodePng(const std::vector<std::uint8_t>& file) {
  DecodedPng out;
  int w = 0, h = 0, n = 0;
  // The final 0 requests no channel conversion, so n is also the bytes per pixel in px.
  stbi_uc* px = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
  if (!px) {
    out.error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable PNG";
    return out;
  }
  out.width = w;
  out.height = h;
  out.channels = n;
  // Copies stb's buffer before it is freed; a 2x2 RGB image gives 2 * 2 * 3 = 12 bytes.
  out.pixels.assign(px,
                    px + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n));
  stbi_image_free(px);
  out.ok = true;
  return out;
}

DecodedPng readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DecodedPng d;
    d.error = "cannot open " + path;
    return d;
  }
  // Stream-buffer iterators take raw bytes, whereas istream_iterator would skip those that look
  // like whitespace.
  return decodePng(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace crowdhop::testing
