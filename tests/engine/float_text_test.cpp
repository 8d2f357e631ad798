// The number text written without std::to_chars equals std::to_chars byte for byte: values at
// the edges of the plain and exponent spellings, and many random bit patterns.
#include "engine/float_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace crowdhop::engine {
namespace {

template <class T>
std::string viaToChars(T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
void expectSame(T v) {
  EXPECT_EQ(shortestTextBySearch(v), viaToChars(v)) << static_cast<double>(v);
  EXPECT_EQ(shortestText(v), viaToChars(v));
}

TEST(FloatText, EdgeValuesMatchToChars) {
  const double cases[] = {0.0,     -0.0,    1.0,  -1.0,     0.1,       0.5,  12.0, 100.0,
                          1e5,     1e6,     1e7,  123456.0, 1234567.0, 1e-4, 1e-5, 0.0001,
                          1.5e-5,  3.14159, 1e10, 1e15,     1e16,      1e22, 1e-7, 2.5e-8,
                          65536.0, 0.3,     1e38, -7.25e-3, 1.17e-38};
  for (double c : cases) {
    expectSame(c);
    expectSame(static_cast<float>(c));
  }
  expectSame(std::numeric_limits<float>::max());
  expectSame(std::numeric_limits<float>::denorm_min());
  expectSame(std::numeric_limits<double>::max());
  expectSame(std::numeric_limits<double>::denorm_min());
  expectSame(std::numeric_limits<float>::infinity());
  expectSame(-std::numeric_limits<double>::infinity());
}

TEST(FloatText, RandomBitPatternsMatchToChars) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const auto b32 = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &b32, sizeof f);
    if (f == f) expectSame(f);
    const std::uint64_t b64 = rng();
    double d;
    std::memcpy(&d, &b64, sizeof d);
    if (d == d) expectSame(d);
  }
  // Values like the game's: short decimals and positions on a track.
  std::uniform_real_distribution<float> track(-50.0f, 500.0f);
  for (int i = 0; i < 5000; ++i) {
    const float v = track(rng);
    expectSame(v);
    expectSame(static_cast<float>(static_cast<int>(v * 100)) / 100.0f);
  }
}

}  // namespace
}  // namespace crowdhop::engine
