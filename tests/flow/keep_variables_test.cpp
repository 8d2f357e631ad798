// Tests of the progress object: the stored level across attempts and app restarts, the hand-over
// from the boot scene, a duplicate progress object, and the track lists it mirrors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "flow/flow_fixture.hpp"

namespace crowdhop::flow_test {
namespace {

class FlowProgress : public FlowFixture {
 protected:
  // Plays the live attempt to its game-over screen.
  void loseAttempt() {
    press();
    fall();
    runSeconds(1.0);
  }
};

TEST_F(FlowProgress, FirstStartPlaysLevelOneAndStoresNothingUntilNextLevel) {
  TempDir dir;
  startApp(dir.str());
  EXPECT_EQ(eng().scenes().activeSceneIndex(), kGameIndex);
  EXPECT_EQ(KeepVariables::level, 1);
  frame();
  EXPECT_EQ(at.levelText->text, "LEVEL 1");

  loseAttempt();
  at.ctrl->Retry();
  frame();
  EXPECT_FALSE(eng().settings().hasKey("level"));
  EXPECT_EQ(KeepVariables::level, 1);

  at.ctrl->NextLevel();
  EXPECT_EQ(eng().settings().getInt("level", 0), 2);
}

TEST_F(FlowProgress, StoredLevelIsPlayedOnTheNextStart) {
  for (int32_t stored : {7, 1, 30, 2147483647}) {
    SCOPED_TRACE(stored);
    TempDir dir;
    makeEngine(dir.str());
    eng().settings().setInt("level", stored);  // left by an earlier run of the app
    startApp(dir.str());
    frame();
    EXPECT_EQ(KeepVariables::level, stored);
    EXPECT_EQ(at.levelText->text, "LEVEL " + std::to_string(stored));
    ASSERT_EQ(events("gameStarted").size(), 1u);
    EXPECT_EQ(events("gameStarted")[0].level, std::to_string(stored));
  }
}

struct ReadableStore {
  const char* name;
  std::string contents;
  int32_t level;      // played as it stands
  const char* label;  // the level label of the first attempt
  bool tutorial;      // the tutorial shows only at level 1 or below
};

// A store that reads cleanly is used as it stands: whatever whole number it holds is the level
// played, and a store without a level plays level 1 and keeps its other keys. Nothing is moved
// aside and nothing is said.
TEST_F(FlowProgress, AReadableStoreIsPlayedAsItStands) {
  const std::vector<ReadableStore> cases = {
      {"level 0", "crowdhop-settings 1\nlevel 0\nend\n", 0, "LEVEL 0", true},
      {"level -5", "crowdhop-settings 1\nlevel -5\nend\n", -5, "LEVEL -5", true},
      {"lowest level", "crowdhop-settings 1\nlevel -2147483648\nend\n",
       std::numeric_limits<int32_t>::min(), "LEVEL -2147483648", true},
      {"no level, old format", "crowdhop-settings 1\nsound 0\nend\n", 1, "LEVEL 1", true},
      {"flipped key", "crowdhop-settings 1\nlevxl 57\nend\n", 1, "LEVEL 1", true},
      {"level 9, old format", "crowdhop-settings 1\nlevel 9\nsound 0\nend\n", 9, "LEVEL 9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.str() + "/settings.txt";
    testing::writeFile(file, c.contents);
    startApp(dir.str());
    frame();
    EXPECT_EQ(KeepVariables::level, c.level);
    EXPECT_EQ(at.levelText->text, c.label);
    EXPECT_EQ(at.tutorial->activeSelf(), c.tutorial);
    EXPECT_TRUE(eng().log().warnings().empty()) << eng().log().warnings()[0];
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
    // The other keys stay; Next Level stores the level after the one played.
    const bool hadSound = c.contents.find("sound 0") != std::string::npos;
    EXPECT_EQ(eng().settings().hasKey("sound"), hadSound);
    press();
    win();
    runSeconds(0.5);
    at.ctrl->NextLevel();
    EXPECT_EQ(eng().settings().getInt("level", 0), c.level + 1);
    EXPECT_EQ(eng().settings().hasKey("sound"), hadSound);
  }
}

// Only Next Level stores: closing the game on the victory screen, or Retry from it, leaves the
// stored level as it was, and the next start plays the same level again.
TEST_F(FlowProgress, AWinIsStoredByNextLevelOnly) {
  for (bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "retry from the victory screen, then a restart" : "quit on victory");
    TempDir dir;
    makeEngine(dir.str());
    eng().settings().setInt("level", 3);
    startApp(dir.str());
    frame();
    press();
    win();
    runSeconds(0.5);
    ASSERT_TRUE(at.victoryCanvas->activeSelf());
    EXPECT_EQ(eng().settings().getInt("level", 0), 3);
    if (retry) {
      at.ctrl->Retry();
      frames(2);
      EXPECT_EQ(KeepVariables::level, 3);
      EXPECT_EQ(eng().settings().getInt("level", 0), 3);
    }
    startApp(dir.str());  // the next run of the app on the same data
    frame();
    EXPECT_EQ(KeepVariables::level, 3);
    EXPECT_EQ(at.levelText->text, "LEVEL 3");
  }
}

// Losing stores nothing, and Retry plays the same level again.
TEST_F(FlowProgress, AGameOverThenRetryStaysOnTheLevel) {
  TempDir dir;
  makeEngine(dir.str());
  eng().settings().setInt("level", 3);
  startApp(dir.str());
  frame();
  loseAttempt();
  ASSERT_TRUE(at.gameOverCanvas->activeSelf());
  EXPECT_EQ(eng().settings().getInt("level", 0), 3);
  at.ctrl->Retry();
  frame();
  EXPECT_EQ(KeepVariables::level, 3);
  EXPECT_EQ(at.levelText->text, "LEVEL 3");
  EXPECT_EQ(eng().settings().getInt("level", 0), 3);
}

TEST_F(FlowProgress, SaveStoresTheNextLevelAndKeepsTheLevel) {
  startApp();
  KeepVariables::level = 3;
  KeepVariables::instance->Save();
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
  EXPECT_EQ(KeepVariables::level, 3);
  KeepVariables::instance->Save();  // not cumulative: always level + 1
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
}

TEST_F(FlowProgress, RetriesChangeNeitherTheStoreNorTheLevel) {
  TempDir dir;
  makeEngine(dir.str());
  eng().settings().setInt("level", 5);
  opt.delayDuration = 0.2f;

  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    opt.toogleOffUI = automatic;
    startApp(dir.str());
    frame();
    const int buildsBefore = builds_;
    loseAttempt();
    if (!automatic) at.ctrl->Retry();
    runSeconds(2.0);
    EXPECT_GT(builds_, buildsBefore) << "the attempt was not retried";
    EXPECT_EQ(KeepVariables::level, 5);
    EXPECT_EQ(eng().settings().getInt("level", 0), 5);
    EXPECT_FALSE(KeepVariables::keepPlatform);
  }
}

// Looks in the after-frame step, once the frame's destructions are done and before a load.
class AfterFrameProbe : public engine::Component {
 public:
  std::function<void()> look;
  void onAfterFrame() override {
    if (look) look();
  }
};

TEST_F(FlowProgress, DuplicateProgressObjectRemovesItself) {
  opt.bootCopies = 2;
  bool duplicateGone = false;
  bootExtras = [&duplicateGone](engine::Scene& s) {
    s.create("Probe").addComponent<AfterFrameProbe>().look = [&s, &duplicateGone] {
      duplicateGone = s.find("KeepVariables1") == nullptr;
    };
  };
  makeEngine();
  eng().settings().setInt("level", 6);
  eng().start(kBootIndex);
  engine::SceneObject* first = eng().scene().find("KeepVariables0");
  engine::SceneObject* second = eng().scene().find("KeepVariables1");
  ASSERT_TRUE(first && second);
  frame();

  EXPECT_TRUE(duplicateGone) << "the duplicate waited for the scene load";
  ASSERT_NE(KeepVariables::instance, nullptr);
  EXPECT_EQ(&KeepVariables::instance->object(), first);
  EXPECT_EQ(eng().scene().find("KeepVariables1"), nullptr);
  EXPECT_EQ(eng().scenes().activeSceneIndex(), kGameIndex);
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(KeepVariables::level, 6);

  // The registered one lives on through later loads.
  at.ctrl->Retry();
  frames(2);
  EXPECT_EQ(eng().scene().find("KeepVariables0"), first);
  EXPECT_TRUE(first->keptAcrossLoads());
}

TEST_F(FlowProgress, PublicListsAreTheVeryListObjects) {
  startApp();
  frame();
  KeepVariables& kv = *KeepVariables::instance;
  EXPECT_EQ(kv.publicSavedPlatformList.get(), KeepVariables::savedPlatformList.get());
  EXPECT_EQ(kv.publicSavedPlatformGameObjectList.get(),
            KeepVariables::savedPlatformGameObjectList.get());

  // A new generation replaces the lists; the next frame step follows.
  KeepVariables::savedPlatformList = newList<engine::SceneObject*>();
  KeepVariables::savedPlatformGameObjectList = newList<engine::SceneObject*>();
  EXPECT_NE(kv.publicSavedPlatformList.get(), KeepVariables::savedPlatformList.get());
  frame();
  EXPECT_EQ(kv.publicSavedPlatformList.get(), KeepVariables::savedPlatformList.get());
  EXPECT_EQ(kv.publicSavedPlatformGameObjectList.get(),
            KeepVariables::savedPlatformGameObjectList.get());
  KeepVariables::savedPlatformList->push_back(at.tutorial);
  EXPECT_EQ(kv.publicSavedPlatformList->size(), 1u);
}

// A game scene started without the boot scene (a tool's world) has no progress object, and the
// progress object is the store's only writer: Next Level raises the level and stores nothing.
TEST_F(FlowProgress, NextLevelWithoutAProgressObjectStoresNothing) {
  TempDir dir;
  startGame(dir.str());
  ASSERT_EQ(KeepVariables::instance, nullptr);
  KeepVariables::level = 2;
  frame();
  at.ctrl->NextLevel();
  EXPECT_FALSE(eng().settings().hasKey("level"));
  EXPECT_EQ(KeepVariables::level, 3);
  frames(2);
  EXPECT_EQ(at.levelText->text, "LEVEL 3");
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/settings.txt"));
}

}  // namespace
}  // namespace crowdhop::flow_test
