// Recorded runs: headless autoplay of fixed seeds must give byte-identical log lines, trace,
// analytics, stored progress and track dump from one build to the next. Speed and restructuring
// work must leave every digest below as it is; a change the player can see (new rules, tuning)
// updates them on purpose: the failure message prints the new values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

// FNV-1a, 64 bits, with the length beside it: a changed byte shows as a changed digest.
std::string digest(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char out[48];
  std::snprintf(out, sizeof out, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(h));
  return out;
}

struct RecordedRun {
  int level;
  int seed;
  int attempts;
  const char* log;        // standard output
  const char* trace;      // --trace
  const char* analytics;  // analytics.jsonl in the data folder
  const char* progress;   // settings.txt in the data folder after the run
  const char* track;      // --dump-track of the first level played
};

void PrintTo(const RecordedRun& r, std::ostream* os) {
  *os << "level " << r.level << " seed " << r.seed;
}

class RecordedRuns : public ::testing::TestWithParam<RecordedRun> {};

// Under the sanitizers the game runs some 30 times slower: the big crowd is left to the release
// build there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif

// Both programs play the same game: the full one and the one built without the window.
TEST_P(RecordedRuns, GiveTheSameBytes) {
  const RecordedRun& want = GetParam();
  if (kSlowBuild && want.level == 6) GTEST_SKIP() << "the 2,880-ball crowd runs in release only";
  for (const std::string binary : {CROWDHOP_BINARY, CROWDHOP_HEADLESS_BINARY}) {
    SCOPED_TRACE(binary);
    const auto dir = freshTempDir("recorded");
    {
      std::ofstream settings(dir / "settings.txt");
      settings << "crowdhop-settings 1\nlevel " << want.level << "\nend\n";
    }
    const auto trace = dir / "trace.jsonl";
    const auto r = runCrowdhop(
        {"--headless", "--autoplay", "--attempts", std::to_string(want.attempts), "--seed",
         std::to_string(want.seed), "--trace", trace.string(), "--data-dir", dir.string()},
        "", binary);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto track = dir / "track.json";
    const auto dump = runCrowdhop({"--dump-track", track.string(), "--level",
                                   std::to_string(want.level), "--seed", std::to_string(want.seed)},
                                  "", binary);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;

    EXPECT_EQ(digest(r.out), want.log) << r.out;
    EXPECT_EQ(digest(readFile(trace)), want.trace);
    EXPECT_EQ(digest(readFile(dir / "analytics.jsonl")), want.analytics);
    EXPECT_EQ(digest(readFile(dir / "settings.txt")), want.progress);
    EXPECT_EQ(digest(readFile(track)), want.track);
    std::filesystem::remove_all(dir);
  }
}

// Small crowds on short tracks, and level 6 seed 38, whose crowd grows to 2,880 balls. Only Next
// Level stores the level (in the checksummed format): a run that ends on the victory screen keeps
// that win out of the store, and level 6 seed 38, a single won attempt, leaves the file as it was.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RecordedRuns,
    ::testing::Values(
        RecordedRun{1, 1, 3, "957:3b1cb5b7faa7c980", "563420:9a068a79cb37d985",
                    "322:1cfe321bb2e1544b", "50:fbefd750e5f7fd82", "7384:e7a387030b3dcda8"},
        RecordedRun{3, 12, 2, "409:bbb262363993c1c5", "468084:29ab34fd0f7e4e6f",
                    "213:ae116c82613ada48", "50:4691b0cceac6c637", "17329:204a6a1aa19bb500"},
        RecordedRun{8, 3, 2, "420:e771041e09acc100", "286849:cf9a8ce77e3928e0",
                    "214:2395e519c89ec941", "50:3baf7e298401a34e", "7110:09ccb16a99fd637a"},
        RecordedRun{6, 38, 1, "13350:e317cfe85a57ecc6", "1964039:0338b5f036155f32",
                    "109:c0e3c12cc2b1423f", "32:d65b9d60e69cdc1f", "19926:e45f478b64542c53"}),
    [](const ::testing::TestParamInfo<RecordedRun>& run) {
      return "Level" + std::to_string(run.param.level) + "Seed" + std::to_string(run.param.seed);
    });

}  // namespace
}  // namespace crowdhop
