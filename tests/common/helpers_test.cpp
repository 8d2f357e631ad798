// The game's shared helpers: move towards, position equality, numbers and truth values as text,
// and the tag names.
#include "common/helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/random.hpp"
#include "support/cases.hpp"

namespace crowdhop {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// One row of the table: a move from current towards target by at most step must give expected,
// compared axis by axis to within 1e-6.
struct MoveCase {
  const char* name;
  Vec3 current;
  Vec3 target;
  float step;
  Vec3 expected;
};

class CommonMoveTowards : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CommonMoveTowards, MovesByTheStepOrLandsOnTheTarget) {
  const MoveCase& tc = GetParam();
  const Vec3 got = moveTowards(tc.current, tc.target, tc.step);
  EXPECT_NEAR(got.x, tc.expected.x, 1e-6f);
  EXPECT_NEAR(got.y, tc.expected.y, 1e-6f);
  EXPECT_NEAR(got.z, tc.expected.z, 1e-6f);
}

// From the origin to (3, 0, 4) is a distance of 5, so a step of 1 covers a fifth of it and gives
// (0.6, 0, 0.8), while a step of 5 lands on the target. The two AtTarget rows have a distance of
// zero: dividing by it would give NaN, which fails EXPECT_NEAR.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonMoveTowards,
    ::testing::Values(MoveCase{"PartWay", {0, 0, 0}, {3, 0, 4}, 1.0f, {0.6f, 0, 0.8f}},
                      MoveCase{"ExactDistance", {0, 0, 0}, {3, 0, 4}, 5.0f, {3, 0, 4}},
                      MoveCase{"LongStep", {1, 1, 1}, {1, 2, 1}, 100.0f, {1, 2, 1}},
                      MoveCase{"AtTarget", {2, 3, 4}, {2, 3, 4}, 0.5f, {2, 3, 4}},
                      MoveCase{"AtTargetNoStep", {2, 3, 4}, {2, 3, 4}, 0.0f, {2, 3, 4}},
                      MoveCase{"NoStep", {0, 0, 0}, {0, 0, 1}, 0.0f, {0, 0, 0}},
                      MoveCase{"Backwards", {0, 0, 1}, {0, 0, -1}, 0.65f, {0, 0, 0.35f}}),
    CaseName());

TEST(CommonMoveTowardsLimits, ReachingTheTargetGivesTheTargetItself) {
  const Vec3 target{0.1f, -7.3f, 123.456f};
  // Bit for bit, so later equality tests on positions hold.
  EXPECT_EQ(moveTowards({0.3f, -7.0f, 123.0f}, target, 1.0f), target);
  EXPECT_EQ(moveTowards(target, target, 0.0f), target);
  // The start is about 125.8 away, so steps of 0.65 need some 194 rounds. The cap of 1000 ends the
  // loop even if the position only hovered near the target, and the equality check after it would
  // then fail.
  Vec3 p{5.0f, 1.0f, -2.0f};
  for (int i = 0; i < 1000 && !(p == target); ++i) p = moveTowards(p, target, 0.65f);
  EXPECT_EQ(p, target);
}

TEST(CommonMoveTowardsLimits, NeverOvershoots) {
  // The fixed seed draws the same pairs on each run, so the index printed on a failure names a
  // repeatable case.
  engine::Pcg32 r(3);
  for (int i = 0; i < 20000; ++i) {
    const Vec3 a{r.range(-50.0f, 50.0f), r.range(-50.0f, 50.0f), r.range(-50.0f, 50.0f)};
    const Vec3 b{r.range(-50.0f, 50.0f), r.range(-50.0f, 50.0f), r.range(-50.0f, 50.0f)};
    const float dist = engine::length(b - a);
    // Steps close to the whole distance are where rounding could carry past the target.
    const float step = dist * r.range(0.98f, 1.0f);
    const Vec3 got = moveTowards(a, b, step);
    // Overshoot is tested in two ways: the distance covered may exceed the whole only by a
    // relative 1e-6 for float rounding, and the dot product below turns negative once got has
    // passed b.
    ASSERT_LE(engine::length(got - a), dist * (1.0f + 1e-6f)) << i;
    // Still on the near side of the target (or on it).
    ASSERT_GE(engine::dot(b - got, b - a), 0.0f) << i;
  }
}

struct SameCase {
  const char* name;
  Vec3 a;
  Vec3 b;
  bool same;
};

class CommonSamePosition : public ::testing::TestWithParam<SameCase> {};

TEST_P(CommonSamePosition, IsASquaredDistanceBelowOneTenBillionth) {
  EXPECT_EQ(samePosition(GetParam().a, GetParam().b), GetParam().same);
  // Swapping the arguments must not change the answer.
  EXPECT_EQ(samePosition(GetParam().b, GetParam().a), GetParam().same);
}

// A bound of 1e-10 on the square is a distance of 1e-5. Floats next to 1000 are 2^-14 apart, about
// 6.1e-5, and the square of that, 3.7e-9, is over the bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonSamePosition,
    ::testing::Values(
        SameCase{"Identical", {1, 2, 3}, {1, 2, 3}, true},
        SameCase{"JustInsideAlongX", {0, 0, 0}, {9e-6f, 0, 0}, true},                // 8.1e-11
        SameCase{"JustOutsideAlongX", {0, 0, 0}, {1.1e-5f, 0, 0}, false},            // 1.21e-10
        SameCase{"JustOutsideDiagonally", {0, 0, 0}, {6e-6f, 6e-6f, 6e-6f}, false},  // 1.08e-10
        SameCase{"JustInsideDiagonally", {0, 0, 0}, {5e-6f, 5e-6f, 5e-6f}, true},    // 0.75e-10
        // Far from the origin the nearest other float is already too far.
        SameCase{"NeighbourFloatFarOut",
                 {1000.0f, 0, 0},
                 {std::nextafter(1000.0f, 2000.0f), 0, 0},
                 false},
        SameCase{"AMillimetreApart", {-4, 0.5f, 7}, {-4, 0.5f, 7.001f}, false}),
    CaseName());

TEST(CommonText, TruthValuesNumbersAndVectors) {
  EXPECT_EQ(boolText(true), "True");
  EXPECT_EQ(boolText(false), "False");
  EXPECT_EQ(intText(0), "0");
  EXPECT_EQ(intText(42), "42");
  EXPECT_EQ(intText(-7), "-7");
  // The lowest int is written as a subtraction because the literal 2147483648 does not fit an int.
  EXPECT_EQ(intText(-2147483647 - 1), "-2147483648");
  // Each part is rounded to two decimals, with zeros kept and thousands not grouped.
  EXPECT_EQ(vectorText({1.0f, -2.5f, 0.126f}), "(1.00, -2.50, 0.13)");
  EXPECT_EQ(vectorText({123.456f, 0.0f, -1234.5f}), "(123.46, 0.00, -1234.50)");
}

TEST(CommonTags, CarryTheGamesTagNames) {
  EXPECT_EQ(tags::ball().name(), "Ball");
  EXPECT_EQ(tags::ballFollow().name(), "BallFollow");
  EXPECT_EQ(tags::platform().name(), "Platform");
  EXPECT_EQ(tags::finish().name(), "Finish");
  EXPECT_EQ(tags::lose().name(), "Lose");
  EXPECT_EQ(tags::untagged().name(), "Untagged");
  // A default tag is "Untagged", and tags of one name are one tag.
  EXPECT_EQ(tags::untagged(), engine::Tag());
  EXPECT_EQ(tags::ball(), engine::Tag("Ball"));
  EXPECT_NE(tags::ball(), tags::ballFollow());
}

TEST(CommonDraws, GoThroughTheEnginesGenerator) {
  // Equal seeds give equal sequences, so the two generators stay in step only while each helper
  // uses up as much of the sequence as range does. An extra draw would shift the later rounds.
  engine::Pcg32 a(11), b(11);
  for (int i = 0; i < 100; ++i) {
    // The bounds run from high to low, and the helper must give what range gives for them in that
    // order.
    EXPECT_EQ(drawInt(a, -2, -6), b.range(-2, -6));
    EXPECT_EQ(drawFloat(a, 0.5f, 1.5f), b.range(0.5f, 1.5f));
  }
}

}  // namespace
}  // namespace crowdhop
