// Determinism: the same seed gives byte-identical log lines, trace and analytics, run after run,
// and every build (release and sanitizer) gives the very run stored in tests/data/determinism.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/checksum.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

const std::filesystem::path kExpected =
    std::filesystem::path(CROWDHOP_SOURCE_DIR) / "tests/data/determinism";

struct PlayedRun {
  std::string log, trace, analytics;
};

PlayedRun playSeed77() {
  const auto dir = freshTempDir("determinism");
  const auto r =
      runCrowdhop({"--headless", "--autoplay", "--attempts", "3", "--seed", "77", "--data-dir",
                   (dir / "data").string(), "--trace", (dir / "trace").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  PlayedRun run{r.out, readFile(dir / "trace"), readFile(dir / "data" / "analytics.jsonl")};
  std::filesystem::remove_all(dir);
  return run;
}

// If this fails after a change that is meant to change play, regenerate the expected files with
// scripts/make-human-replay.
TEST(Determinism, TheSameSeedGivesTheSameRunInEveryBuild) {
  const PlayedRun a = playSeed77();
  const PlayedRun b = playSeed77();
  EXPECT_EQ(a.log, b.log);
  EXPECT_TRUE(a.trace == b.trace) << "traces of two runs differ";
  EXPECT_EQ(a.analytics, b.analytics);

  EXPECT_EQ(a.log, readFile(kExpected / "seed-77.log"));
  EXPECT_EQ(a.analytics, readFile(kExpected / "seed-77.analytics"));
  EXPECT_EQ(engine::hex8(engine::crc32(a.trace)) + "\n",
            readFile(kExpected / "seed-77.trace-crc32"));
}

}  // namespace
}  // namespace crowdhop
