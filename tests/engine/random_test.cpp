// The draw table: integer draws from a first bound (included) towards a second (excluded) in
// either direction, float draws with both ends included, and one seed giving one sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "support/cases.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

struct IntCase {
  const char* name;
  int32_t first;
  int32_t second;
  std::set<int32_t> values;  // every value the draw gives, and no other
};

class EngineRandomInt : public ::testing::TestWithParam<IntCase> {};

// A set drops repeats, so comparing it with the expected set fails both for a value that never
// came up and for one outside the bounds. With at most 4 values per case, 2000 draws leave
// practically no chance of missing one, and the fixed seed makes each run repeat the last.
TEST_P(EngineRandomInt, GivesEveryValueFromTheFirstBoundTowardsTheSecondAndNoOther) {
  const IntCase& tc = GetParam();
  Pcg32 r(99);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(crowdhop::drawInt(r, tc.first, tc.second));
  EXPECT_EQ(seen, tc.values) << "from " << tc.first << " towards " << tc.second;
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Equal bounds are the exception to the excluded second bound: from 5 towards 5 gives 5, since
// there must be something to return. The last two cases sit at the ends of int32_t, where a step
// past the bound would overflow.
INSTANTIATE_TEST_SUITE_P(
    Bounds, EngineRandomInt,
    ::testing::Values(IntCase{"Upwards", 0, 3, {0, 1, 2}},
                      IntCase{"DownwardsBelowZero", -2, -6, {-2, -3, -4, -5}},
                      IntCase{"Downwards", 3, 0, {3, 2, 1}},
                      IntCase{"AcrossZero", -1, 2, {-1, 0, 1}}, IntCase{"EqualBounds", 5, 5, {5}},
                      IntCase{"EqualNegativeBounds", -7, -7, {-7}},
                      IntCase{"OneValueUpwards", 0, 1, {0}},
                      IntCase{"OneValueDownwards", 1, 0, {1}},
                      IntCase{"AtTheLowestInteger", kMin, kMin + 2, {kMin, kMin + 1}},
                      IntCase{"AtTheHighestInteger", kMax, kMax - 2, {kMax, kMax - 1}}),
    CaseName());

// The distance between these bounds is 2^32 - 1, which does not fit an int32_t, so the draw must
// not compute it in signed 32-bit arithmetic. The excluded bound is the one result that can be
// wrong here.
TEST(EngineRandom, IntegerDrawsOverTheWholeRangeStayInside) {
  Pcg32 r(5);
  for (int i = 0; i < 10000; ++i) {
    EXPECT_NE(r.range(kMin, kMax), kMax);
    EXPECT_NE(r.range(kMax, kMin), kMin);
  }
}

TEST(EngineRandom, IntegerDrawsAreUniform) {
  Pcg32 r(2024);
  std::map<int32_t, int> counts;
  constexpr int kDraws = 60000;
  // From 10 towards 4 gives 10, 9, 8, 7, 6 and 5, so each value should come up about 10000 times.
  // The allowed error is 10000 / 20 = 500, more than five standard deviations (about 91 each).
  for (int i = 0; i < kDraws; ++i) ++counts[r.range(10, 4)];
  // A value that is never drawn has no map entry and the loop below would pass over it, so the
  // count is checked first.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [value, n] : counts) EXPECT_NEAR(n, kDraws / 6, kDraws / 6 / 20) << value;
}

struct FloatCase {
  const char* name;
  float a;
  float b;
};

class EngineRandomFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(EngineRandomFloat, StaysWithinBothEndsAndCoversTheRange) {
  const auto [name, a, b] = GetParam();
  const float lo = std::min(a, b), hi = std::max(a, b);
  Pcg32 r(7);
  // Each starts at the opposite end, so draws can only pull them outwards. For 5 towards 2 the
  // span is 3, and the final checks want a draw within 0.03 of each end.
  float least = hi, most = lo;
  for (int i = 0; i < 20000; ++i) {
    const float v = crowdhop::drawFloat(r, a, b);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    least = std::min(least, v);
    most = std::max(most, v);
  }
  EXPECT_NEAR(least, lo, (hi - lo) * 0.01f);
  EXPECT_NEAR(most, hi, (hi - lo) * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, EngineRandomFloat,
                         ::testing::Values(FloatCase{"UnitRange", 0.0f, 1.0f},
                                           FloatCase{"AcrossTheTrack", -6.5f, 6.5f},
                                           FloatCase{"BoundsReversed", 5.0f, 2.0f},
                                           FloatCase{"Narrow", 0.1f, 0.3f},
                                           FloatCase{"Wide", -1e6f, 1e6f}),
                         CaseName());

TEST(EngineRandom, FloatDrawsReachBothEndsExactly) {
  // Seeds whose first draw is the lowest and the highest of the generator's 2^24 steps.
  constexpr uint64_t kLowSeed = 12242825, kHighSeed = 4201671;
  for (const FloatCase& c : {FloatCase{"Upwards", 2.0f, 5.0f}, FloatCase{"AcrossZero", -0.3f, 0.7f},
                             FloatCase{"Downwards", 4.0f, 1.0f}}) {
    // Only the first draw of each seed is the extreme one, so both generators are made afresh for
    // each case.
    Pcg32 low(kLowSeed), high(kHighSeed);
    // The comparison is exact on purpose: a formula like a + (b - a) * t can round to a neighbour
    // of b when t is 1.
    EXPECT_EQ(low.range(c.a, c.b), c.a);
    EXPECT_EQ(high.range(c.a, c.b), c.b);
  }
  Pcg32 r(1);
  EXPECT_EQ(r.range(3.5f, 3.5f), 3.5f);
}

// Mixing the two kinds of draw also shows whether one of them uses up a different amount of
// generator state. Integers below 1000 convert to float exactly. The generator is left advanced,
// so a second call on it continues the sequence.
std::vector<float> sequence(Random& r) {
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(r.range(0, 1000)));
    out.push_back(r.range(-1.0f, 1.0f));
  }
  return out;
}

TEST(EngineRandom, TheSameSeedGivesTheSameSequence) {
  Pcg32 a(12345), b(12345), c(12346);
  const std::vector<float> first = sequence(a);
  EXPECT_EQ(first, sequence(b));
  EXPECT_NE(first, sequence(c));
  // By now a has moved on by a whole sequence, so seeding must restore the full starting state.
  a.seed(12345);
  EXPECT_EQ(sequence(a), first);

  // The engine's generator is this generator with the configured seed.
  EngineConfig config = crowdhop::testing::quietConfig();
  config.seed = 12345;
  // This matches only if building the engine takes no draw from its generator.
  Engine engine(std::move(config));
  EXPECT_EQ(sequence(engine.random()), first);
}

TEST(EngineRandom, DrawsArePinnedAcrossBuilds) {
  // The same seed must give the same track on every build and standard library, so the mapping
  // from generator bits to draws is pinned here.
  Pcg32 r(42);
  // The draws below share one generator, so each expected value depends on the draws before it;
  // adding or moving one shifts the rest.
  std::vector<int32_t> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(r.range(0, 100));
  EXPECT_EQ(ints, (std::vector<int32_t>{80, 69, 73, 18, 73, 69}));
  // Hexadecimal literals state the float's exact bits, with no decimal rounding in between.
  EXPECT_EQ(r.range(0.0f, 1.0f), 0x1.42327ep-2f);
  EXPECT_EQ(r.range(-6.5f, 6.5f), -0x1.6c1b62p+2f);
  EXPECT_EQ(r.range(-2, -6), -3);
}

}  // namespace
}  // namespace crowdhop::engine
