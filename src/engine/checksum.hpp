// CRC-32 (the common reflected polynomial, as zlib computes it) for detecting damaged files and
// telling data sets apart; not for security.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace crowdhop::engine {

inline uint32_t crc32(std::string_view text, uint32_t previous = 0) {
  uint32_t crc = ~previous;
  for (char ch : text) {
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Eight lower-case hex digits.
inline std::string hex8(uint32_t v) {
  std::array<char, 9> buf{};
  std::snprintf(buf.data(), buf.size(), "%08x", v);
  return buf.data();
}

}  // namespace crowdhop::engine
