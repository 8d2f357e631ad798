// Screenshots as PNG files: 8-bit RGB or RGBA, compressed by libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crowdhop::sdl {

// Rows top to bottom, `channels` bytes per pixel (3 = RGB, 4 = RGBA), tightly packed. Empty when
// the image cannot be encoded (no pixels, a size of 0, or another channel count).
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height,
                                    int channels);
// Writes the PNG to a file; false (with `error` filled) when it cannot be encoded or written.
bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height,
              int channels, std::string& error);

}  // namespace crowdhop::sdl
