// The attempt log against the game it watches: each record says what the game did (its result as
// the finish log line says it, the score, the crowd at the victory), and each gate landing's crowd
// before and after is what that gate's rule makes of the crowd.
#include "run/headless/attempt_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/headless/autoplay_bot.hpp"
#include "run/headless/played_game.hpp"
#include "support/cases.hpp"

namespace crowdhop::headless {
namespace {

using testing::PlayedGame;

struct Attempt {
  const char* name;
  uint64_t seed;
  int32_t level;
  const char* skill;
  AttemptResult result;
};
using testing::PrintTo;

class AttemptLogTest : public ::testing::TestWithParam<Attempt> {};

// The crowd a gate of value m leaves of a crowd c.
int64_t crowdAfterGate(int64_t c, int32_t m) {
  if (m >= 2) return c * m;
  if (m <= -1) return std::max<int64_t>(0, c + m);
  return c;
}

TEST_P(AttemptLogTest, RecordsWhatTheGameDid) {
  const Attempt& want = GetParam();
  PlayedGame g(want.seed, want.level);
  AttemptLog log(*g.engine, want.seed);
  std::vector<AttemptRecord> records;
  std::vector<GateLanding> events;
  int starts = 0;
  log.onAttempt = [&records](const AttemptRecord& a) { records.push_back(a); };
  log.onGate = [&events](const AttemptRecord&, const GateLanding& l) { events.push_back(l); };
  log.onAttemptStart = [&starts](const AttemptRecord&) { ++starts; };
  log.start();
  AutoplayBot bot(findBotSkill(want.skill)->skill, want.seed);
  ASSERT_TRUE(g.playToResult(bot));
  const std::vector<scenes::TrackEntry> track = g.probe->track();
  const int64_t crowdAtEnd = static_cast<int64_t>(g.probe->crowdSize());
  const int32_t score = g.probe->score();
  log.finish(RunEnding::Finished);

  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(starts, 1);
  const AttemptRecord& a = records.front();
  EXPECT_EQ(a.result, want.result);
  EXPECT_EQ(a.attempt, 1);
  EXPECT_EQ(a.seed, want.seed);
  EXPECT_EQ(a.level, want.level);
  EXPECT_EQ(a.rows, static_cast<int32_t>(track.size()) - 1);
  EXPECT_EQ(a.score, score);
  // The game's own finish line says the same.
  const std::vector<std::string>& lines = g.engine->log().lines();
  const bool won = std::find(lines.begin(), lines.end(), "log finish True") != lines.end();
  EXPECT_EQ(a.result == AttemptResult::Won, won);
  if (won) {
    EXPECT_EQ(a.saved, crowdAtEnd);
    EXPECT_EQ(a.along, 1.0f);
    ASSERT_TRUE(a.countSeconds.has_value());
    EXPECT_GT(*a.countSeconds, 0.0);
  } else {
    EXPECT_EQ(a.saved, 0);
    EXPECT_LT(a.along, 1.0f);
    EXPECT_FALSE(a.countSeconds.has_value());
  }
  EXPECT_GT(a.frames, 0);

  // Gates in order of travel, each one's crowd what its rule makes of the crowd before it.
  ASSERT_FALSE(a.gates.empty());
  EXPECT_EQ(events.size(), a.gates.size());
  int64_t crowd = g.game.values().startBalls;
  int64_t peak = crowd;
  int32_t row = 0;
  for (const GateLanding& l : a.gates) {
    SCOPED_TRACE("row " + std::to_string(l.row));
    EXPECT_GT(l.row, row);
    row = l.row;
    ASSERT_LT(static_cast<size_t>(l.row), track.size());
    const scenes::TrackEntry& entry = track[static_cast<size_t>(l.row)];
    const scenes::TrackPlatform& platform = l.partner ? *entry.partner : entry.listed;
    EXPECT_EQ(l.value, platform.multiplier.value_or(1));
    EXPECT_LE(std::abs(l.x - platform.x), platform.width * 0.5f + 0.5f);
    EXPECT_EQ(l.before, crowd);
    EXPECT_EQ(l.after, crowdAfterGate(l.before, l.value));
    crowd = l.after;
    peak = std::max(peak, crowd);
  }
  EXPECT_EQ(a.peakCrowd, peak);
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].row, a.gates[i].row);
}

// Seeds whose first attempt ends each way (found with the summary of a sweep).
INSTANTIATE_TEST_SUITE_P(
    Attempts, AttemptLogTest,
    ::testing::Values(Attempt{"WonAtLevel1", 5, 1, "perfect", AttemptResult::Won},
                      Attempt{"WonAtLevel2", 3, 2, "casual", AttemptResult::Won},
                      Attempt{"Fell", 11, 2, "casual", AttemptResult::Fell},
                      Attempt{"CrowdGone", 39, 2, "perfect", AttemptResult::EmptyCrowd}),
    testing::CaseName());

// Two attempts in one run: the reload ends the first, whose scene is gone by then.
TEST(AttemptLog, AReloadEndsTheAttemptWithItsOwnResult) {
  PlayedGame g(5, 1);
  AttemptLog log(*g.engine, 5);
  std::vector<AttemptRecord> records;
  log.onAttempt = [&records](const AttemptRecord& a) { records.push_back(a); };
  log.start();
  AutoplayBot bot;  // it presses Next Level on the victory screen
  ASSERT_TRUE(g.playToResult(bot));
  const int32_t firstScore = g.probe->score();
  for (int f = 0; f < 200 && records.empty(); ++f) g.frame(&bot);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].result, AttemptResult::Won);
  EXPECT_GE(records[0].score, firstScore);
  EXPECT_EQ(g.probe->level(), 2);
  // The second attempt has begun and has no result: the run's end leaves it unfinished, or at
  // the limit when the runner gave up on it.
  log.finish(RunEnding::Limit);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].attempt, 2);
  EXPECT_EQ(records[1].level, 2);
  EXPECT_EQ(records[1].result, AttemptResult::Limit);
}

}  // namespace
}  // namespace crowdhop::headless
