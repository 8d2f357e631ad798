// The sound button of the game screen: it mutes and unmutes, and the choice outlives the attempt
// and the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow/sound_toggle.hpp"
#include "scenes/game_fixture.hpp"
#include "support/run_binary.hpp"

namespace crowdhop::scenes {
namespace {

// Each block below is one run of the game; both are given the same folder, through which the
// choice must pass from the first to the second.
std::string label(GameFixture& g) {
  return g.find("SoundButton")->getComponent<engine::TextLabel>()->text;
}

TEST(SoundToggle, MutesAndTheChoiceIsKeptAcrossAttemptsAndRuns) {
  const auto dir = testing::freshTempDir("sound");
  {
    GameFixture g(7, dir.string());
    g.frame();
    g.frame();
    EXPECT_FALSE(g.engine->audio().muted());
    EXPECT_EQ(label(g), "\xE2\x99\xAA ON");
    g.click("SoundButton");
    EXPECT_TRUE(g.engine->audio().muted());
    EXPECT_EQ(label(g), "\xE2\x99\xAA OFF");
    g.find("GameController")->getComponent<SceneManagement>()->Retry();
    g.frame();
    g.frame();
    EXPECT_TRUE(g.engine->audio().muted());
    EXPECT_EQ(label(g), "\xE2\x99\xAA OFF");
  }
  {
    // The first fixture is already destroyed here, so a mute seen now was not left over in its
    // engine.
    GameFixture g(7, dir.string());
    g.frame();
    g.frame();
    EXPECT_TRUE(g.engine->audio().muted()) << "the next run forgot the choice";
    g.click("SoundButton");
    EXPECT_FALSE(g.engine->audio().muted());
    // The fallback of -1 makes a missing key fail: sound on must be stored as 1.
    EXPECT_EQ(g.engine->settings().getInt(SoundToggle::kSoundKey, -1), 1);
  }
  // Failed EXPECT checks don't end the test, so the folder is removed after them too.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace crowdhop::scenes
