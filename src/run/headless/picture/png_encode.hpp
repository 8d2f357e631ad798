// PNG files of 8-bit RGB pixels, with nothing but the standard library: each row filtered (the
// filter that leaves the smallest bytes), the image deflated with the fixed codes and a hash
// chain's matches, in one IDAT chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crowdhop::picture {

// `rgb` holds width * height triples, rows top to bottom.
std::string encodePng(int width, int height, const std::vector<uint8_t>& rgb);

// The zlib stream of `data` (deflate, fixed codes); tests inflate it to check the round trip.
std::string zlibCompress(const std::vector<uint8_t>& data);

}  // namespace crowdhop::picture
