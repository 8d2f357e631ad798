// Vibration requests as the engine keeps them for a frontend: within what a motor should be asked
// for, in order, and logged whether the player's switch is on or off.
#include "engine/haptics.hpp"

#include <gtest/gtest.h>

#include "support/cases.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// One vibration request and what should remain of it. Parts alternate buzz and rest, starting with
// a buzz, so even indexes are buzzes and odd ones rests.
struct PatternCase {
  const char* name;
  std::vector<int> asked;
  std::vector<int> logged;  // empty: nothing is logged
};

class HapticsPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(HapticsPatternTest, ARequestIsKeptWithinTheMotorsLimits) {
  Haptics h;
  h.vibrate(GetParam().asked);
  const std::vector<Vibration> taken = h.takeRequests();
  // A pattern with nothing to log must leave no entry at all, not an empty one, and taken[0] below
  // would not exist.
  if (GetParam().logged.empty()) {
    EXPECT_TRUE(taken.empty());
    return;
  }
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].patternMs, GetParam().logged);
}

// In {0, 100, 0} only the rest has a length, so there is nothing to feel. The 40-part case expects
// kMaxParts - 1 parts because a cut that ends on a rest loses that rest too, as {40, 60} becomes
// {40}.
INSTANTIATE_TEST_SUITE_P(
    Patterns, HapticsPatternTest,
    ::testing::Values(PatternCase{"OneBuzz", {18}, {18}},
                      PatternCase{"BuzzRestBuzz", {40, 60, 40}, {40, 60, 40}},
                      PatternCase{"ATrailingRestIsDropped", {40, 60}, {40}},
                      PatternCase{
                          "OverlongPartsAreCut", {5000, -3, 20}, {Haptics::kMaxPartMs, 0, 20}},
                      PatternCase{"TooManyPartsAreCut", std::vector<int>(40, 10),
                                  std::vector<int>(Haptics::kMaxParts - 1, 10)},
                      PatternCase{"NothingToBuzzIsNotLogged", {0, 100, 0}, {}},
                      PatternCase{"EmptyIsNotLogged", {}, {}}),
    CaseName());

TEST(Haptics, RequestsComeInOrderOnceAndTheSwitchLeavesTheLogAlone) {
  Haptics h;
  EXPECT_TRUE(h.enabled());
  h.setEnabled(false);
  h.vibrate({10});
  h.vibrate({20});
  // pending() only looks; takeRequests() hands the entries over and empties the log, so the second
  // take below finds nothing.
  EXPECT_EQ(h.pending().size(), 2u) << "switched off, the requests are still logged";
  const auto taken = h.takeRequests();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].patternMs, std::vector<int>{10});
  EXPECT_EQ(taken[1].patternMs, std::vector<int>{20});
  EXPECT_TRUE(h.takeRequests().empty());
  EXPECT_FALSE(h.enabled());
}

TEST(Haptics, UntakenRequestsKeepOnlyTheLatest) {
  Haptics h;
  // Each pattern carries its own request number, so the survivors show which were dropped: five
  // too many push out 1 to 5, leaving 6 at the front.
  for (int i = 1; i <= static_cast<int>(Haptics::kMaxPending) + 5; ++i) h.vibrate({i});
  const auto taken = h.takeRequests();
  ASSERT_EQ(taken.size(), Haptics::kMaxPending);
  EXPECT_EQ(taken.front().patternMs, std::vector<int>{6});
  EXPECT_EQ(taken.back().patternMs, std::vector<int>{static_cast<int>(Haptics::kMaxPending) + 5});
}

}  // namespace
}  // namespace crowdhop::engine
