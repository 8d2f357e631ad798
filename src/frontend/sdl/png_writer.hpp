// A small PNG encoder for screenshots: 8-bit RGB or RGBA, zlib stream of stored (uncompressed)
// deflate blocks, so it needs no compression library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crowdhop::sdl {

// Rows top to bottom, `channels` bytes per pixel (3 = RGB, 4 = RGBA), tightly packed.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height,
                                    int channels);
// Writes the PNG to a file; false (with `error` filled) when the file cannot be written.
bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height,
              int channels, std::string& error);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

}  // namespace crowdhop::sdl
