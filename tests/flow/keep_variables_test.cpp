// Tests of the progress object: the stored level across attempts and app restarts, the hand-over
// from the boot scene, a duplicate progress object, and the track lists it mirrors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

struct UnplayableStore {
  const char* name;
  std::string contents;
};

// A store that reads but holds no playable level starts at level 1 with one warning, and the file
// is kept aside before the next level is stored.
TEST_F(FlowProgress, AStoreWithoutAPlayableLevelIsKeptAsideWithAWarning) {
  const std::vector<UnplayableStore> cases = {
      {"level 0", "crowdhop-settings 1\nlevel 0\nend\n"},
      {"level -5", "crowdhop-settings 1\nlevel -5\nend\n"},
      {"lowest level", "crowdhop-settings 1\nlevel -2147483648\nend\n"},
      {"flipped key", "crowdhop-settings 1\nlevxl 57\nend\n"},
      {"no level line", "crowdhop-settings 1\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.str());
    const std::string file = dir.str() + "/settings.txt";
    {
      std::ofstream out(file, std::ios::binary);
      out << c.contents;
    }
    startApp(dir.str());
    frame();
    EXPECT_EQ(KeepVariables::level, 1);
    EXPECT_EQ(at.levelText->text, "LEVEL 1");
    ASSERT_EQ(eng().log().warnings().size(), 1u);
    EXPECT_NE(eng().log().warnings()[0].find(file + ".damaged"), std::string::npos)
        << eng().log().warnings()[0];
    at.ctrl->NextLevel();
    std::ifstream kept(file + ".damaged", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.contents);
    EXPECT_EQ(eng().settings().getInt("level", 0), 2);
  }
}

// A win is stored when it is won: closing the game on the victory screen keeps it.
TEST_F(FlowProgress, AWinIsStoredOnTheVictoryScreenBeforeNextLevel) {
  TempDir dir;
  makeEngine(dir.str());
  eng().settings().setInt("level", 3);
  startApp(dir.str());
  frame();
  press();
  win();
  runSeconds(0.5);
  ASSERT_TRUE(at.victoryCanvas->activeSelf());
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
  EXPECT_EQ(KeepVariables::level, 3);  // still the level on screen
  // The player closes the game here; the next start plays the next level.
  startApp(dir.str());
  frame();
  EXPECT_EQ(KeepVariables::level, 4);
  EXPECT_EQ(at.levelText->text, "LEVEL 4");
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
  // A win after the retry stores the next level once; Next Level then plays it.
  press();
  win();
  runSeconds(0.5);
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
  at.ctrl->NextLevel();
  frame();
  EXPECT_EQ(KeepVariables::level, 4);
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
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

TEST_F(FlowProgress, NextLevelFromThreeContinuesAtFourAfterARestart) {
  TempDir dir;
  makeEngine(dir.str());
  eng().settings().setInt("level", 3);
  startApp(dir.str());
  frame();
  press();
  win();
  runSeconds(0.5);
  at.ctrl->NextLevel();
  EXPECT_EQ(eng().settings().getInt("level", 0), 4);
  EXPECT_EQ(KeepVariables::level, 4);
  frame();  // the reload
  frame();
  EXPECT_EQ(at.levelText->text, "LEVEL 4");

  startApp(dir.str());  // a new run of the app on the same data
  frame();
  EXPECT_EQ(KeepVariables::level, 4);
  EXPECT_EQ(at.levelText->text, "LEVEL 4");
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

TEST_F(FlowProgress, NextLevelWithoutAProgressObjectStillStoresTheNextLevel) {
  TempDir dir;
  startGame(dir.str());  // no boot scene: nothing registered
  ASSERT_EQ(KeepVariables::instance, nullptr);
  KeepVariables::level = 2;
  frame();
  at.ctrl->NextLevel();
  EXPECT_EQ(eng().settings().getInt("level", 0), 3);
  EXPECT_EQ(KeepVariables::level, 3);
  frames(2);
  EXPECT_EQ(at.levelText->text, "LEVEL 3");
}

TEST_F(FlowProgress, TheLastRepresentableLevelStaysWhereItIs) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  makeEngine();
  eng().settings().setInt("level", kTop);
  eng().start(kBootIndex);
  frames(2);
  at.ctrl->NextLevel();
  EXPECT_EQ(eng().settings().getInt("level", 0), kTop);
  EXPECT_EQ(KeepVariables::level, kTop);
}

}  // namespace
}  // namespace crowdhop::flow_test
