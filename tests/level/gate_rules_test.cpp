// Gate values: the pair preset, the three tables of every fourth platform, platform 4, the start
// and finish platforms, and the subtractions sized by the running product. Integer draws are
// scripted so each row of each table is forced; every draw's bounds are checked as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "level/track_fixture.hpp"
#include "support/cases.hpp"

namespace crowdhop::level_test {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

using Draw = std::pair<int32_t, int32_t>;

struct Gate {
  int32_t multiplier;
  bool multiplierOn;
  bool substractOn;
  int32_t minMultiplier;
  int32_t maxMultiplier;
  int32_t minSubstract;
  int32_t maxSubstract;
  friend bool operator==(const Gate&, const Gate&) = default;
};

void PrintTo(const Gate& g, std::ostream* os) {
  *os << "{x" << g.multiplier << (g.multiplierOn ? " mulOn" : "") << (g.substractOn ? " subOn" : "")
      << " mul[" << g.minMultiplier << "," << g.maxMultiplier << ") sub[" << g.minSubstract << ","
      << g.maxSubstract << ")}";
}

Gate stateOf(const SpawnBallOnCollision& g) {
  return {g.multiplier,    g.multiplierOn, g.substractOn, g.minMultiplier,
          g.maxMultiplier, g.minSubstract, g.maxSubstract};
}

Gate partnerState(TrackFixture& f, size_t entry) {
  return stateOf(*f.gate(entry).pairedPlatform->getComponent<SpawnBallOnCollision>());
}

constexpr bool T = true;
constexpr bool F = false;

// A template starting at 0 shows which rules wrote "value 1" and which left a gate alone.
GateValues zeroTemplate() {
  GateValues v;
  v.multiplier = 0;
  return v;
}
constexpr Gate kZero{0, F, F, 0, 0, -2, -6};
constexpr Gate kOne{1, F, F, 0, 0, -2, -6};

// A track with scripted draws: the row count (unless it is level 1's 17), the kind after every
// row (pairs at the given track list entries), then `gateDraws` for the rules.
struct ScriptedTrack {
  std::unique_ptr<TrackFixture> fixture;
  ScriptedRandom* random = nullptr;
  PlatformGenerator* gen = nullptr;
  TrackFixture& f() { return *fixture; }
  // The bounds of the last n integer draws.
  std::vector<Draw> lastDraws(size_t n) const {
    const auto& c = random->calls();
    return {c.end() - static_cast<std::ptrdiff_t>(std::min(n, c.size())), c.end()};
  }
  int singleSubstractLines() const {
    const auto& l = fixture->logLines();
    return static_cast<int>(std::count(l.begin(), l.end(), "single substract"));
  }
};

ScriptedTrack generate(const GateValues& tmpl, int32_t rows, const std::set<int32_t>& pairEntries,
                       const std::vector<int32_t>& gateDraws, bool pcgWhenEmpty = false) {
  ScriptedTrack run;
  run.fixture = std::make_unique<TrackFixture>(tmpl);
  const bool level1 = rows == 17;
  std::vector<int32_t> script;
  if (!level1) script.push_back(rows);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t nextRow = r + 1;
    const bool middle = nextRow <= rows - 2;
    script.push_back(middle && pairEntries.count(nextRow + 1) ? 2 : 1);
  }
  script.insert(script.end(), gateDraws.begin(), gateDraws.end());
  run.random = &run.fixture->script(script, pcgWhenEmpty);
  run.gen = &run.fixture->generate(level1 ? 1 : 2);
  if (!pcgWhenEmpty) {
    EXPECT_EQ(run.random->intsLeft(), 0u) << "scripted draws left over";
  }
  for (int32_t e : pairEntries) {
    EXPECT_TRUE(run.fixture->gate(static_cast<size_t>(e)).dualPlatform);
  }
  return run;
}

// --- Every fourth platform: the three tables, row by row, at entry 16 -------------------------

enum class Table { Late, Short, Early };

struct TableRow {
  const char* name;
  Table table;
  int32_t d;
  bool pair;
  std::vector<int32_t> follow;    // scripted draws after d
  std::vector<Draw> followDraws;  // bounds of every draw after d (one-value draws included)
  Gate p;
  Gate q;  // for a pair
  int32_t cAfter;
  int32_t lastSubstractAfter = 1;
  bool logs = false;
};

// Draws of entries 0 to 12 that bring entry 16 to the table, and the track around it:
//  late:  17 rows, singles at 0, 4, 8, 12 in the short table raise c to 4; x5, x2, x2 before 16
//         give a running product of 11.
//  short: 17 rows, a pair at 8 keeps c at 3.
//  early: 18 rows, value 1 everywhere keeps c at 0; x5 at entry 4 gives a running product of 5.
struct TableSetup {
  int32_t rows;
  std::set<int32_t> pairs;
  std::vector<int32_t> prefix;
  Draw draw;
};

TableSetup setupFor(Table t) {
  switch (t) {
    case Table::Late:
      return {17, {}, {1, 1, 5, 1, 1}, {1, 8}};
    case Table::Short:
      return {17, {8}, {1, 1, 5, 3, 2, 1}, {1, 3}};
    case Table::Early:
      return {18, {}, {2, 2, 5, 2, 2}, {1, 9}};
  }
  return {};
}

std::vector<TableRow> tableRows() {
  const Gate none{};
  return {
      // Late table (c 4, running product 11).
      {"LateDraw1Single", Table::Late, 1, F, {2}, {{1, 3}}, {2, T, F, 1, 3, -2, -6}, none, 4},
      {"LateDraw1Pair", Table::Late, 1, T, {3}, {{1, 4}}, {3, T, F, 1, 4, -2, -6}, kOne, 4},
      {"LateDraw2Single", Table::Late, 2, F, {}, {}, kOne, none, 4},
      {"LateDraw6Single", Table::Late, 6, F, {}, {}, kOne, none, 4},
      {"LateDraw2Pair", Table::Late, 2, T, {-5}, {{-2, -6}}, {-5, F, T, 0, 0, -2, -6}, kOne, 4},
      {"LateDraw6Pair", Table::Late, 6, T, {-2}, {{-2, -6}}, {-2, F, T, 0, 0, -2, -6}, kOne, 4},
      {"LateDraw3Single", Table::Late, 3, F, {}, {}, kOne, none, 4},
      {"LateDraw3Pair",
       Table::Late,
       3,
       T,
       {2},
       {{1, 3}, {3, 4}},
       {2, T, F, 1, 3, -2, -6},
       {3, T, F, 3, 4, -2, -6},
       4},
      {"LateDraw4Single", Table::Late, 4, F, {}, {}, kOne, none, 4},
      {"LateDraw4Pair",
       Table::Late,
       4,
       T,
       {-4},
       {{2, 3}, {-2, -6}},
       {2, T, F, 2, 3, -2, -6},
       {-4, F, T, 0, 0, -2, -6},
       4},
      {"LateDraw5Single",
       Table::Late,
       5,
       F,
       {-10},
       {{-2, -11}},
       {-10, F, T, 0, 0, -2, -11},
       none,
       4,
       16,
       T},
      {"LateDraw5Pair",
       Table::Late,
       5,
       T,
       {-4, -9},
       {{-2, -5}, {-6, -10}},
       {-4, F, T, 0, 0, -2, -5},
       {-9, F, T, 0, 0, -6, -10},
       4,
       16},
      {"LateDraw7Single", Table::Late, 7, F, {}, {}, kOne, none, 4},
      // Value 1 changes nothing but the value: the pair preset's subtract flag stays.
      {"LateDraw7Pair", Table::Late, 7, T, {}, {}, {1, F, T, 0, 0, -2, -6}, kOne, 4},
      // Short-track table (c 3).
      {"ShortDraw1Single", Table::Short, 1, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 4},
      {"ShortDraw2Single", Table::Short, 2, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 4},
      {"ShortDraw1Pair", Table::Short, 1, T, {3}, {{2, 4}}, {3, T, F, 2, 4, -2, -6}, kOne, 3},
      {"ShortDraw2Pair",
       Table::Short,
       2,
       T,
       {},
       {{2, 3}, {3, 4}},
       {2, T, F, 2, 3, -2, -6},
       {3, T, F, 3, 4, -2, -6},
       3},
      // Early table (c 0, running product 5).
      {"EarlyDraw1Single", Table::Early, 1, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 1},
      {"EarlyDraw5Single", Table::Early, 5, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 1},
      {"EarlyDraw6Single", Table::Early, 6, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 1},
      {"EarlyDraw8Single", Table::Early, 8, F, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, none, 1},
      {"EarlyDraw1Pair", Table::Early, 1, T, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, kOne, 0},
      {"EarlyDraw5Pair", Table::Early, 5, T, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, kOne, 0},
      {"EarlyDraw6Pair", Table::Early, 6, T, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, kOne, 0},
      {"EarlyDraw8Pair", Table::Early, 8, T, {}, {{2, 3}}, {2, T, F, 2, 3, -2, -6}, kOne, 0},
      {"EarlyDraw2Single", Table::Early, 2, F, {}, {}, kOne, none, 0},
      {"EarlyDraw2Pair", Table::Early, 2, T, {-5}, {{-2, -6}}, {-5, F, T, 0, 0, -2, -6}, kZero, 0},
      {"EarlyDraw3Single", Table::Early, 3, F, {}, {}, kOne, none, 0},
      {"EarlyDraw3Pair",
       Table::Early,
       3,
       T,
       {},
       {{2, 3}, {3, 4}},
       {2, T, F, 2, 3, -2, -6},
       {3, T, F, 3, 4, -2, -6},
       1},
      {"EarlyDraw4Single", Table::Early, 4, F, {}, {}, kOne, none, 0},
      {"EarlyDraw4Pair",
       Table::Early,
       4,
       T,
       {-2},
       {{2, 3}, {-2, -6}},
       {2, T, F, 2, 3, -2, -6},
       {-2, F, T, 0, 0, -2, -6},
       1},
      {"EarlyDraw7Single",
       Table::Early,
       7,
       F,
       {-4},
       {{-2, -5}},
       {-4, F, T, 0, 0, -2, -5},
       none,
       0,
       16},
      {"EarlyDraw7Pair",
       Table::Early,
       7,
       T,
       {},
       {{-2, -2}, {-3, -4}},
       {-2, F, T, 0, 0, -2, -2},
       {-3, F, T, 0, 0, -3, -4},
       0,
       16},
  };
}

class GateRulesEveryFourth : public ::testing::TestWithParam<TableRow> {};

TEST_P(GateRulesEveryFourth, FollowsItsTableRow) {
  const TableRow& row = GetParam();
  TableSetup s = setupFor(row.table);
  std::vector<int32_t> script = s.prefix;
  std::vector<Draw> expectedDraws;
  if (row.pair) {
    // The pair preset comes first: d 2 subtracts 3 on the listed platform, partner unchanged.
    s.pairs.insert(16);
    script.insert(script.end(), {2, -3});
    expectedDraws = {{1, 5}, {-2, -6}};
  }
  script.push_back(row.d);
  script.insert(script.end(), row.follow.begin(), row.follow.end());
  expectedDraws.push_back(s.draw);
  expectedDraws.insert(expectedDraws.end(), row.followDraws.begin(), row.followDraws.end());

  ScriptedTrack run = generate(zeroTemplate(), s.rows, s.pairs, script);
  EXPECT_EQ(stateOf(run.f().gate(16)), row.p);
  if (row.pair) {
    EXPECT_EQ(partnerState(run.f(), 16), row.q);
  }
  // Entry 16 is the last with draws (the finish, 17 or 18, is no multiple of 4).
  EXPECT_EQ(run.lastDraws(expectedDraws.size()), expectedDraws);
  EXPECT_EQ(run.gen->minMultiplierPlatform, row.cAfter);
  EXPECT_EQ(run.gen->lastSubstract, row.lastSubstractAfter);
  EXPECT_EQ(run.singleSubstractLines(), row.logs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GateRulesEveryFourth, ::testing::ValuesIn(tableRows()), CaseName());

// --- Pair preset ---------------------------------------------------------------------------------

struct PairPresetCase {
  const char* name;
  int32_t d;
  std::vector<int32_t> follow;
  Gate p;
  Gate q;
};

class GateRulesPairPreset : public ::testing::TestWithParam<PairPresetCase> {};

TEST_P(GateRulesPairPreset, OnAPairThatIsNoMultipleOfFour) {
  const PairPresetCase& c = GetParam();
  // 17 rows, a pair at entry 6; singles at 0, 4, 8, 12 in the short table, late at 16.
  std::vector<int32_t> script = {1, 1, 4, c.d};
  script.insert(script.end(), c.follow.begin(), c.follow.end());
  script.insert(script.end(), {1, 1, 7});
  ScriptedTrack run = generate(zeroTemplate(), 17, {6}, script);
  EXPECT_EQ(stateOf(run.f().gate(6)), c.p);
  EXPECT_EQ(partnerState(run.f(), 6), c.q);
  // Neighbouring singles keep the template's values.
  EXPECT_EQ(stateOf(run.f().gate(5)), kZero);
  EXPECT_EQ(stateOf(run.f().gate(7)), kZero);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, GateRulesPairPreset,
    ::testing::Values(PairPresetCase{"Draw1", 1, {-4}, {-4, F, T, 0, 0, -2, -6}, kOne},
                      PairPresetCase{"Draw4", 4, {-5}, {-5, F, T, 0, 0, -2, -6}, kOne},
                      PairPresetCase{"Draw2", 2, {-2}, {-2, F, T, 0, 0, -2, -6}, kZero},
                      PairPresetCase{"Draw3", 3, {}, kOne, kOne}),
    CaseName());

// --- Platform 4
// ------------------------------------------------------------------------------------

struct PlatformFourCase {
  const char* name;
  int32_t rows;
  std::vector<int32_t> script;  // entries 0 and 4
  std::vector<Draw> draws;      // entry 4's draws
  Gate p;
};

class GateRulesPlatformFour : public ::testing::TestWithParam<PlatformFourCase> {};

TEST_P(GateRulesPlatformFour, MultipliesByFourOrFiveOnShortTracks) {
  const PlatformFourCase& c = GetParam();
  ScriptedTrack run = generate(zeroTemplate(), c.rows, {}, c.script, /*pcgWhenEmpty=*/true);
  EXPECT_EQ(stateOf(run.f().gate(4)), c.p);
  // Entry 4's draws follow the row count, the kinds and entry 0's one draw.
  const size_t first = static_cast<size_t>(c.rows) + (c.rows == 17 ? 0 : 1) + 1 +
                       (c.rows == 17 ? 1 : 0);  // entry 0 of the short table draws 2
  const auto& calls = run.random->calls();
  ASSERT_GE(calls.size(), first + c.draws.size());
  EXPECT_EQ(std::vector<Draw>(calls.begin() + static_cast<std::ptrdiff_t>(first),
                              calls.begin() + static_cast<std::ptrdiff_t>(first + c.draws.size())),
            c.draws);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, GateRulesPlatformFour,
    ::testing::Values(
        // 17 rows: short table, then 4 or 5 without a coin draw.
        PlatformFourCase{
            "Rows17", 17, {1, 2, 4}, {{1, 3}, {2, 3}, {4, 6}}, {4, T, F, 4, 6, -2, -6}},
        // 25 rows: early table, then 4 or 5 without a coin draw.
        PlatformFourCase{
            "Rows25", 25, {2, 1, 5}, {{1, 9}, {2, 3}, {4, 6}}, {5, T, F, 4, 6, -2, -6}},
        // 26 rows: the coin draw gives 1: 4 or 5 with its bounds.
        PlatformFourCase{
            "Rows26CoinOne", 26, {2, 2, 1, 4}, {{1, 9}, {1, 3}, {4, 6}}, {4, T, F, 4, 6, -2, -6}},
        // 26 rows, the coin gives 2: value 2, and the bounds stay as the table left them.
        PlatformFourCase{"Rows26CoinTwo", 26, {2, 2, 2}, {{1, 9}, {1, 3}}, {2, T, F, 0, 0, -2, -6}},
        PlatformFourCase{"Rows26CoinTwoAfterATableMultiplier",
                         26,
                         {2, 1, 2},
                         {{1, 9}, {2, 3}, {1, 3}},
                         {2, T, F, 2, 3, -2, -6}}),
    CaseName());

TEST(GateRules, PlatformFourInAPairSkipsThePairPreset) {
  // 17 rows with a pair at entry 4: no d draw (1 to 4) there, straight to the short table.
  ScriptedTrack run = generate(zeroTemplate(), 17, {4}, {1, 2, 5, 1, 1, 1});
  EXPECT_EQ(stateOf(run.f().gate(4)), (Gate{5, T, F, 4, 6, -2, -6}));
  EXPECT_EQ(partnerState(run.f(), 4), (Gate{3, T, F, 3, 4, -2, -6}));
  const auto& calls = run.random->calls();
  const std::vector<Draw> entry4(calls.begin() + 17 + 2, calls.begin() + 17 + 6);
  EXPECT_EQ(entry4, (std::vector<Draw>{{1, 3}, {2, 3}, {3, 4}, {4, 6}}));
}

// --- Start and finish ---------------------------------------------------------------------------

// 17 rows: the short table raises c, as every single at 0, 4, 8, 12 does.
TEST(GateRules, StartPlatformOfAShortTrackRaisesTheCounterAndEndsAtOne) {
  ScriptedTrack run = generate(zeroTemplate(), 17, {}, {1, 1, 4, 1, 1, 7});
  EXPECT_EQ(stateOf(run.f().gate(0)), (Gate{1, T, F, 2, 3, -2, -6}));
  // c reached 4 by entry 16, which therefore drew from the late table.
  EXPECT_EQ(run.lastDraws(1), (std::vector<Draw>{{1, 8}}));
  EXPECT_EQ(run.gen->minMultiplierPlatform, 4);
}

// 18 rows: an early-table subtraction on the start, then value 1.
TEST(GateRules, StartPlatformOfALongerTrackMaySubtractBeforeItEndsAtOne) {
  ScriptedTrack run = generate(zeroTemplate(), 18, {}, {7, 2, 5, 2, 2, 2});
  EXPECT_EQ(stateOf(run.f().gate(0)), (Gate{1, F, T, 0, 0, -2, -1}));
  // The next running product would start at entry 0.
  EXPECT_EQ(run.gen->lastSubstract, 0);
}

// 17 rows: number 17, no table, value 1 over the template's 0.
TEST(GateRules, FinishPlatformEndsAtOneWithItsTag) {
  ScriptedTrack run = generate(zeroTemplate(), 17, {}, {1, 1, 4, 1, 1, 7});
  EXPECT_EQ(stateOf(run.f().gate(17)), kOne);
  EXPECT_EQ(run.f().track()[17]->tag(), tags::finish());
}

// 20 rows: number 20 goes through the early table first.
TEST(GateRules, FinishPlatformNumberedAMultipleOfFourGoesThroughTheTableFirst) {
  ScriptedTrack run = generate(zeroTemplate(), 20, {}, {2, 2, 4, 2, 2, 2, 1});
  EXPECT_EQ(stateOf(run.f().gate(20)), (Gate{1, T, F, 2, 3, -2, -6}));
  EXPECT_EQ(run.f().track()[20]->tag(), tags::finish());
  EXPECT_EQ(run.gen->minMultiplierPlatform, 1);
  EXPECT_EQ(run.lastDraws(2), (std::vector<Draw>{{1, 9}, {2, 3}}));
}

// --- Running product -------------------------------------------------------------------------

// 18 rows: x5 at entry 4 and x2 at entry 8, then an early-table subtraction at entry 12 sized by
// their product, 10.
ScriptedTrack subtractionAtTwelve(int32_t drawAt16) {
  ScriptedTrack run = generate(zeroTemplate(), 18, {}, {2, 2, 5, 1, 7, -9, drawAt16});
  EXPECT_EQ(stateOf(run.f().gate(12)), (Gate{-9, F, T, 0, 0, -2, -10}));
  EXPECT_EQ(run.singleSubstractLines(), 0);  // the early table logs nothing
  return run;
}

TEST(GateRules, RunningProductSizesASingleSubtraction) {
  ScriptedTrack run = subtractionAtTwelve(2);  // value 1 at entry 16
  EXPECT_EQ(run.gen->lastSubstract, 12);
  EXPECT_EQ(run.gen->totalMultiplier, 10);
  EXPECT_EQ(run.lastDraws(3), (std::vector<Draw>{{1, 9}, {-2, -10}, {1, 9}}));
}

TEST(GateRules, RunningProductStartsAgainAfterASubtraction) {
  // Another subtraction at entry 16: the product starts again at entry 12, which subtracts, so
  // t = 1.
  ScriptedTrack run = subtractionAtTwelve(7);
  EXPECT_EQ(stateOf(run.f().gate(16)), (Gate{-2, F, T, 0, 0, -2, -1}));
  EXPECT_EQ(run.gen->lastSubstract, 16);
  EXPECT_EQ(run.gen->totalMultiplier, 1);
  EXPECT_EQ(run.lastDraws(2), (std::vector<Draw>{{1, 9}, {-2, -1}}));
}

// A track of value 1 with x5 at entry 4, -4 at 3, x4 at 12 (the subtracting platform itself),
// and a pair at entry 6 whose partner multiplies: partners are not track entries.
struct ProductTrack {
  ScriptedTrack run = generate(GateValues{}, 17, {6}, {}, /*pcgWhenEmpty=*/true);
  void set(size_t entry, int32_t m) { run.f().gate(entry).multiplier = m; }
  ProductTrack() {
    for (size_t i = 0; i < run.f().track().size(); ++i) set(i, 1);
    run.f().gate(6).pairedPlatform->getComponent<SpawnBallOnCollision>()->multiplier = 3;
    set(3, -4);
    set(4, 5);
    set(12, 4);
  }
};

struct ProductCase {
  const char* name;
  int32_t lastSubstract;
  int32_t at8;  // the multiplier at entry 8
  int32_t t;    // the running product for entry 12
};

class GateRulesRunningProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(GateRulesRunningProduct, CountsTrackEntriesFromLastSubstractAndCapsAt11) {
  const ProductCase& c = GetParam();
  ProductTrack track;
  track.set(8, c.at8);
  PlatformGenerator& gen = *track.run.gen;
  gen.lastSubstract = c.lastSubstract;
  EXPECT_EQ(gen.runningProduct(12), c.t);
  EXPECT_EQ(gen.totalMultiplier, c.t);
}

INSTANTIATE_TEST_SUITE_P(Products, GateRulesRunningProduct,
                         ::testing::Values(ProductCase{"FiveTimesThreeCapped", 1, 3, 11},
                                           ProductCase{"FiveTimesTwo", 1, 2, 10},
                                           ProductCase{"FromEntryFive", 5, 3, 3},
                                           ProductCase{"OnlyTheFive", 1, 1, 5},
                                           ProductCase{"FromTheStart", 0, 2, 10},
                                           ProductCase{"FromTheSubtractionItself", 12, 3, 1}),
                         CaseName());

// A long run of multipliers stays capped instead of overflowing.
TEST(GateRules, RunningProductOfALongRunStaysCapped) {
  ProductTrack track;
  for (size_t i = 1; i < track.run.f().track().size(); ++i) track.set(i, 5);
  track.run.gen->lastSubstract = 1;
  EXPECT_EQ(track.run.gen->runningProduct(17), 11);
}

// --- Gates left at -1 --------------------------------------------------------------------------

// A template range reaching -1: rule 2 passes over the pair at entry 8.
TEST(GateRules, APairLeftAtMinusOneIsPassedOverByTheTable) {
  GateValues v;
  v.minSubstract = -1;
  v.maxSubstract = -3;
  // 0, 4: short; 8: pair preset d 2 draws -1, then no table draw; 12, 16: short.
  ScriptedTrack run = generate(v, 17, {8}, {1, 1, 4, 2, -1, 1, 1});
  EXPECT_EQ(stateOf(run.f().gate(8)), (Gate{-1, F, T, 0, 0, -1, -3}));
  EXPECT_EQ(partnerState(run.f(), 8), (Gate{1, F, F, 0, 0, -1, -3}));
  EXPECT_EQ(run.gen->minMultiplierPlatform, 4);
}

// A pair subtraction with t = 1 at platform 4: rule 3 passes over it.
TEST(GateRules, PlatformFourLeftAtMinusOneIsPassedOverByItsRule) {
  // 26 rows, so rule 3 would draw its coin; early table throughout, c stays 0.
  ScriptedTrack run = generate(zeroTemplate(), 26, {4}, {2, 7, -1, 2, 2, 2, 2, 2});
  EXPECT_EQ(stateOf(run.f().gate(4)), (Gate{-1, F, T, 0, 0, -2, 0}));
  EXPECT_EQ(partnerState(run.f(), 4), (Gate{-1, F, T, 0, 0, -1, 0}));
  EXPECT_EQ(run.gen->lastSubstract, 4);
  const auto& calls = run.random->calls();
  const size_t first = 1 + 26 + 1;  // row count, kinds, entry 0
  const std::vector<Draw> entry4(calls.begin() + static_cast<std::ptrdiff_t>(first),
                                 calls.begin() + static_cast<std::ptrdiff_t>(first + 4));
  EXPECT_EQ(entry4, (std::vector<Draw>{{1, 9}, {-2, 0}, {-1, 0}, {1, 9}}));
}

// --- Seeded tracks -----------------------------------------------------------------------------

TEST(GateRules, SeededTracksKeepTheirGuarantees) {
  const Gate tmpl{1, F, F, 0, 0, -2, -6};
  int pairsSeen = 0;
  for (const int32_t level : {1, 3}) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
      TrackFixture f(GateValues{}, seed);
      const PlatformGenerator& gen = f.generate(level);
      const int32_t n = gen.howManyPlatform;
      EXPECT_LE(gen.minMultiplierPlatform, 4);
      for (int32_t i = 0; i <= n; ++i) {
        const SpawnBallOnCollision& g = f.gate(static_cast<size_t>(i));
        EXPECT_GE(g.multiplier, -10);
        EXPECT_LE(g.multiplier, 5);
        if (i == 0 || i == n) {
          EXPECT_EQ(g.multiplier, 1) << "entry " << i;
        } else if (i == 4) {
          const std::set<int32_t> ok =
              n <= 25 ? std::set<int32_t>{4, 5, -1} : std::set<int32_t>{2, 4, 5, -1};
          EXPECT_EQ(ok.count(g.multiplier), 1u) << "x" << g.multiplier;
        } else if (i % 4 != 0 && !g.dualPlatform) {
          EXPECT_EQ(stateOf(g), tmpl) << "entry " << i;
        } else if (i % 4 != 0) {
          ++pairsSeen;
          const Gate p = stateOf(g);
          const bool subtracts = p == Gate{p.multiplier, F, T, 0, 0, -2, -6} &&
                                 p.multiplier <= -2 && p.multiplier >= -5;
          EXPECT_TRUE(subtracts || p == tmpl) << "entry " << i;
          EXPECT_EQ(stateOf(*g.pairedPlatform->getComponent<SpawnBallOnCollision>()), tmpl);
        }
      }
    }
  }
  EXPECT_GT(pairsSeen, 200);
}

}  // namespace
}  // namespace crowdhop::level_test
