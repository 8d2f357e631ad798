// The whole game scene, played headless through the engine: the boot, a bot steering down a real
// generated track to the finish, and a leader that misses a platform and falls.
#include <gtest/gtest.h>

#include <memory>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "flow/scene_management.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_fixture.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {
namespace {

TEST(GameScene, BootLoadsALevelThatWaitsForTheFirstPress) {
  GameFixture g(11);
  g.frame();  // the boot's first-frame step requests the game scene
  ASSERT_EQ(g.engine->scenes().activeSceneIndex(), kGameScene);
  g.frame();
  EXPECT_NE(KeepVariables::instance, nullptr);
  EXPECT_EQ(BounceMovement::platformStaticList->size(), 18u);  // start + 17 rows at level 1
  EXPECT_EQ(BallList::staticBallList->size(), 1u);
  EXPECT_EQ(g.engine->time().timeScale(), 0.0f);
  EXPECT_TRUE(g.engine->scene().find("TutorialUI")->activeSelf());
  const engine::Vec3 start = g.leader().position();
  for (int i = 0; i < 30; ++i) g.frame();
  EXPECT_EQ(g.leader().position(), start);  // nothing moves before the first press
  EXPECT_EQ(g.engine->log().lines().front(), "Start Level Log 1");
}

TEST(GameScene, TheBotSteersDownARealTrackAndTheCrowdLandsOnTheFinish) {
  GameFixture g(7);
  headless::AutoplayBot bot;
  size_t largestCrowd = 0;
  bool won = false;
  for (int f = 0; f < 60 * 120 && !won; ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    if (BallList::staticBallList)
      largestCrowd = std::max(largestCrowd, BallList::staticBallList->size());
    won = SceneManagement::toogleVictoryCanvas;
    ASSERT_FALSE(SceneManagement::toogleGameOverCanvas) << "lost at frame " << f;
  }
  ASSERT_TRUE(won);
  EXPECT_GT(largestCrowd, 1u);  // the gates multiplied the crowd on the way
  const auto& track = *BounceMovement::platformStaticList;
  const engine::Vec3 finish = track.back()->position();
  EXPECT_NEAR(g.leader().position().z, finish.z, 3.0f);  // it stopped on the finish
  EXPECT_GE(SceneManagement::totalScore, static_cast<int>(BallList::staticBallList->size()));
  EXPECT_TRUE(g.leader().rigidBody()->freezeAll);
}

TEST(GameScene, ALeaderThatMissesAPlatformFallsAndTheLevelIsLost) {
  GameFixture g(7);
  g.frame();
  g.frame();
  // A finger that goes down and drags far to one side and stays there: the leader leaves the track.
  engine::InputFrame press;
  press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
  g.frame(press);
  engine::InputFrame drag;
  drag.touches.push_back({0, engine::TouchPhase::Moved, {270 + 50 * 12, 300}});
  bool lost = false;
  for (int f = 0; f < 60 * 10 && !lost; ++f) {
    g.frame(drag);
    lost = SceneManagement::toogleGameOverCanvas;
  }
  ASSERT_TRUE(lost);
  EXPECT_TRUE(CameraMove::stopFollow);
  const float y = g.leader().position().y;
  for (int f = 0; f < 10; ++f) g.frame(drag);
  EXPECT_LT(g.leader().position().y, y);  // falling, never frozen
  EXPECT_FALSE(g.leader().rigidBody()->freezeAll);
  EXPECT_TRUE(g.leader().compareTag(tags::untagged()));
}

}  // namespace
}  // namespace crowdhop::scenes
