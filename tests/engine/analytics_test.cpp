// The analytics seam: the JSON Lines sink writes exactly the game's two events, appends across
// runs, and a failure to write is one warning, never a stop of play.
#include "engine/analytics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "support/cases.hpp"
#include "support/files.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;
using crowdhop::testing::quietConfig;
using crowdhop::testing::quietLog;
using crowdhop::testing::readFile;
using crowdhop::testing::TempDir;
using crowdhop::testing::writeFile;

namespace fs = std::filesystem;

TEST(EngineAnalytics, WritesOneJsonLinePerEventAndAppendsAcrossRuns) {
  const TempDir dir;
  const fs::path file = dir.path() / "analytics.jsonl";
  // Declared before the sinks that report to it, so it is destroyed after them.
  Log log = quietLog();
  {
    JsonLinesAnalytics sink(file.string(), log);
    sink.gameStarted("3");
    sink.gameFinished(true, 12.0f, "3");
  }
  // Opened on the same path after the first sink is gone, as a second run of the game would do;
  // the earlier lines must survive.
  JsonLinesAnalytics again(file.string(), log);
  again.gameStarted("4");
  again.gameFinished(false, 2.5f, "4");
  // Read while the second sink is still alive, so an event must reach the file when it is
  // reported, not when the sink closes.
  EXPECT_EQ(readFile(file),
            "{\"event\":\"gameStarted\",\"level\":\"3\"}\n"
            "{\"event\":\"gameFinished\",\"levelComplete\":true,\"score\":12.0,\"level\":\"3\"}\n"
            "{\"event\":\"gameStarted\",\"level\":\"4\"}\n"
            "{\"event\":\"gameFinished\",\"levelComplete\":false,\"score\":2.5,\"level\":\"4\"}\n");
  EXPECT_TRUE(log.warnings().empty());
}

TEST(EngineAnalytics, TheEngineWritesToItsDataFolder) {
  const TempDir dir;
  {
    EngineConfig config = quietConfig();
    // The engine is given only a folder; the name analytics.jsonl is its own choice.
    config.dataDir = dir.str();
    Engine engine(std::move(config));
    engine.analytics().gameStarted("1");
  }
  EXPECT_EQ(readFile(dir.path() / "analytics.jsonl"),
            "{\"event\":\"gameStarted\",\"level\":\"1\"}\n");
}

TEST(EngineAnalytics, LevelTextIsEscaped) {
  const TempDir dir;
  const fs::path file = dir.path() / "a.jsonl";
  Log log = quietLog();
  JsonLinesAnalytics sink(file.string(), log);
  // Quotes, backslashes and control characters are escaped; a byte that is not UTF-8 becomes
  // U+FFFD, so the line stays JSON.
  sink.gameStarted("a\"b\\c\nd\te\x01z\xffg");
  EXPECT_EQ(readFile(file),
            "{\"event\":\"gameStarted\",\"level\":\"a\\\"b\\\\c\\nd\\te\\u0001z\xef\xbf\xbdg\"}\n");
}

TEST(EngineAnalytics, AFailureToWriteIsOneWarning) {
  const TempDir dir;
  // A plain file stands where the path needs a folder, so the sink's file cannot be opened below
  // it.
  writeFile(dir.path() / "blocked", "not a folder");
  Log log = quietLog();
  JsonLinesAnalytics sink((dir.path() / "blocked" / "analytics.jsonl").string(), log);
  sink.gameStarted("1");
  sink.gameFinished(false, 0.0f, "1");
  sink.gameStarted("1");
  // Three events fail but only one warning is logged, so a long session does not flood the log.
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_TRUE(log.lines().empty());
}

TEST(EngineAnalytics, WithoutADataFolderEventsAreKeptInMemory) {
  Engine engine(quietConfig());
  engine.analytics().gameStarted("2");
  engine.analytics().gameFinished(true, 5.0f, "2");
  auto* recording = dynamic_cast<RecordingAnalytics*>(&engine.analytics());
  // Stops the test here if the engine chose another sink, before the null pointer is used.
  ASSERT_NE(recording, nullptr);
  ASSERT_EQ(recording->events.size(), 2u);
  EXPECT_EQ(recording->events[0].name, "gameStarted");
  EXPECT_EQ(recording->events[1].name, "gameFinished");
  EXPECT_TRUE(recording->events[1].levelComplete);
  EXPECT_EQ(recording->events[1].score, 5.0f);
  EXPECT_EQ(recording->events[1].level, "2");
}

struct ScoreCase {
  const char* name;
  float score;
  const char* text;
};

class EngineAnalyticsScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(EngineAnalyticsScore, IsWrittenAsAJsonNumber) {
  EXPECT_EQ(formatScore(GetParam().score), GetParam().text);
}

// A whole score keeps a ".0", so 12 is written as 12.0, while 1e+20 has an exponent and gets none.
// 0.1f gives the shortest text that reads back as the same float, not the longer digits of its
// double value.
INSTANTIATE_TEST_SUITE_P(
    Scores, EngineAnalyticsScore,
    ::testing::Values(ScoreCase{"Zero", 0.0f, "0.0"}, ScoreCase{"Whole", 12.0f, "12.0"},
                      ScoreCase{"Negative", -3.0f, "-3.0"}, ScoreCase{"Half", 2.5f, "2.5"},
                      ScoreCase{"ShortestTenth", 0.1f, "0.1"},
                      ScoreCase{"Large", 123456.0f, "123456.0"}, ScoreCase{"Huge", 1e20f, "1e+20"},
                      // JSON has no NaN or infinity.
                      ScoreCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), "null"},
                      ScoreCase{"Infinity", std::numeric_limits<float>::infinity(), "null"}),
    CaseName());

}  // namespace
}  // namespace crowdhop::engine
