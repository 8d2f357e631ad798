// Crash safety: a child process saves the progress store over and over, alternating two levels,
// and is killed (SIGKILL) at a random moment. Whatever the moment, the store must read back as
// one of the two levels, with no warning, and the next copy of the game must be able to save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "support/files.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::quietLog;

namespace fs = std::filesystem;

TEST(SettingsKill, AKillDuringASaveLeavesTheOldOrTheNewLevel) {
  const crowdhop::testing::TempDir tempDir;
  const fs::path& dir = tempDir.path();
  const std::string file = (dir / "settings.txt").string();
  {
    Log log = quietLog();
    Settings(file, log).setInt("level", 56);
  }
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  constexpr int kTrials = 60;
  for (int trial = 0; trial < kTrials; ++trial) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log log = quietLog();
      Settings s(file, log);
      s.setInt("level", 57);
      const char one = 1;
      if (::write(ready[1], &one, 1) != 1) ::_exit(1);
      for (int32_t level = 58;; level = level == 57 ? 58 : 57) s.setInt("level", level);
    }
    ::close(ready[1]);
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);  // the child saves from now on, over and over
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    Log log = quietLog();
    Settings after(file, log);
    const int32_t level = after.getInt("level", -1);
    EXPECT_TRUE(level == 57 || level == 58) << "trial " << trial << ": " << level;
    EXPECT_TRUE(log.warnings().empty()) << "trial " << trial << ": " << log.warnings()[0];
    // The lock died with the child: this copy stores, and cleared the child's temporary.
    after.setInt("level", 56);
    EXPECT_TRUE(log.warnings().empty()) << "trial " << trial << ": " << log.warnings()[0];
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "trial " << trial;
  }
}

}  // namespace
}  // namespace crowdhop::engine
