// The vibrations that go with the run: one kind for a gate that multiplies the crowd, another for
// one that starts taking balls, and longer ones for the level won and lost, each once, from what
// the shared state shows.
#include "flow/haptic_cues.hpp"

#include <gtest/gtest.h>

#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/scene_management.hpp"
#include "scenes/game_classes.hpp"

namespace crowdhop::flow_test {
namespace {

// Each test sets the shared static state by hand, runs one frame and compares the vibrations
// requested in that frame, so no gate, finish or fall has to be played out.
class HapticCuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig cfg;
    cfg.quietLog = true;
    cfg.classConstructors = scenes::gameClassConstructors();
    engine = std::make_unique<engine::Engine>(std::move(cfg));
    engine->scenes().addScene(0, "Run", [this](engine::Scene& s) {
      auto& holder = s.create("BallList").addComponent<BallList>();
      holder.ballList->push_back(&s.create("Ball"));
      // The builder runs again on a reload, so this keeps grow() creating balls in the current
      // scene.
      scene = &s;
      s.create("HapticCues").addComponent<HapticCues>();
    });
    engine->start(0);
    // Uses up the first frame and drops its requests, so a test begins with a HapticCues that has
    // already seen the one-ball crowd.
    frame();
  }
  // Taking the requests empties the queue, so a buzz shows up in one result only and an empty
  // result means this frame asked for none.
  std::vector<std::vector<int>> frame() {
    engine->runFrame({}, 1.0 / 60.0);
    std::vector<std::vector<int>> out;
    for (const engine::Vibration& v : engine->haptics().takeRequests()) out.push_back(v.patternMs);
    return out;
  }
  // Needs the list installed by the scene's BallList, so call it only after SetUp has started the
  // scene.
  void grow(int n) {
    for (int i = 0; i < n; ++i) BallList::staticBallList->push_back(&scene->create("Ball"));
  }

  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
};

using Patterns = std::vector<std::vector<int>>;

TEST_F(HapticCuesTest, AMultiplyAndASubtractionEachBuzzOnceTheirOwnWay) {
  EXPECT_TRUE(frame().empty()) << "nothing happened yet";
  grow(3);
  EXPECT_EQ(frame(), Patterns{HapticCues::multiplyPattern()});
  EXPECT_TRUE(frame().empty());
  SpawnBallOnCollision::decreaseInProgress = true;
  EXPECT_EQ(frame(), Patterns{HapticCues::subtractPattern()});
  EXPECT_TRUE(frame().empty()) << "one buzz for the whole subtraction";
  // The crowd goes from 4 balls to 2 and the flag drops before the next frame, so both changes are
  // seen together.
  BallList::staticBallList->resize(2);
  SpawnBallOnCollision::decreaseInProgress = false;
  EXPECT_TRUE(frame().empty()) << "the crowd shrinking is the same subtraction";
  EXPECT_NE(HapticCues::multiplyPattern(), HapticCues::subtractPattern());
}

TEST_F(HapticCuesTest, TheLevelWonAndLostBuzzLongerOnce) {
  // Adds up entries 0, 2, 4 and so on, skipping the odd ones: {30, 50, 40} would count as 70.
  auto total = [](const std::vector<int>& p) {
    int ms = 0;
    for (size_t i = 0; i < p.size(); i += 2) ms += p[i];
    return ms;
  };
  EXPECT_GT(total(HapticCues::victoryPattern()), 2 * total(HapticCues::subtractPattern()));
  EXPECT_GT(total(HapticCues::gameOverPattern()), 2 * total(HapticCues::subtractPattern()));
  SceneManagement::toogleVictoryCanvas = true;
  EXPECT_EQ(frame(), Patterns{HapticCues::victoryPattern()});
  EXPECT_TRUE(frame().empty());
  // A fall after the win turns it into a game over.
  SceneManagement::toogleVictoryCanvas = false;
  SceneManagement::toogleGameOverCanvas = true;
  EXPECT_EQ(frame(), Patterns{HapticCues::gameOverPattern()});
  EXPECT_TRUE(frame().empty());
}

TEST_F(HapticCuesTest, ANewAttemptStartsFromWhatItFindsWithoutABuzz) {
  SceneManagement::toogleGameOverCanvas = true;
  grow(5);
  // Drops the old attempt's buzzes, so they can't be mistaken for the new one's.
  frame();
  engine->scenes().loadScene(0);
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(frame().empty()) << "a level that starts lost or big is no news";
}

}  // namespace
}  // namespace crowdhop::flow_test
