// PCG32 and the engine's own mapping of its bits to integer and float ranges.
#include "engine/random.hpp"

namespace crowdhop::engine {

void Pcg32::seed(uint64_t s) {
  state_ = 0;
  inc_ = (s << 1u) | 1u;
  next();
  state_ += 0x853c49e6748fea9bULL ^ s;
  next();
}

uint32_t Pcg32::next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
}

uint32_t Pcg32::below(uint32_t bound) {
  if (bound <= 1) return 0;
  // Rejection of the short top range removes the modulo bias.
  const uint32_t threshold = (~bound + 1u) % bound;
  for (;;) {
    const uint32_t r = next();
    if (r >= threshold) return r % bound;
  }
}

int32_t Pcg32::range(int32_t first, int32_t second) {
  if (first == second) return first;
  const int64_t span = static_cast<int64_t>(second) - static_cast<int64_t>(first);
  const auto count = static_cast<uint32_t>(span > 0 ? span : -span);
  const auto step = static_cast<int64_t>(below(count));
  return static_cast<int32_t>(span > 0 ? first + step : first - step);
}

float Pcg32::range(float a, float b) {
  // 24 random bits over 2^24 - 1 reach both ends exactly.
  const float u = static_cast<float>(next() >> 8) / 16777215.0f;
  const float v = a + (b - a) * u;
  // Rounding must not step outside the range.
  const float lo = a < b ? a : b, hi = a < b ? b : a;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace crowdhop::engine
