// What stands at the end of the track: the podium's ball hopping from step to step by its own
// rules, and the backdrop placed ahead of the camera at the finish.
#include <gtest/gtest.h>

#include <cmath>

#include "motion/ball.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

TEST(FinishScenery, ThePodiumBallHopsFromStepToStepAndStaysOnThePodium) {
  GameFixture g(7);
  headless::AutoplayBot bot;
  for (int f = 0; f < 20; ++f) g.frame(bot.next(*g.engine, 540, 960));
  engine::SceneObject* ball = g.find("PodiumBall");
  ASSERT_NE(ball, nullptr);
  const auto* hop = ball->getComponent<Ball>();
  const engine::Vec3 finish = BounceMovement::platformStaticList->back()->position();
  int32_t last = hop->nextTarget;
  for (int second = 0; second < 6; ++second) {
    for (int f = 0; f < 60; ++f) g.frame(bot.next(*g.engine, 540, 960));
    EXPECT_GT(hop->nextTarget, last) << "no hop in second " << second;
    last = hop->nextTarget;
    // Above the finish's top and over its back half: it never leaves the podium.
    EXPECT_GT(ball->position().y, finish.y + 0.7f);
    EXPECT_NEAR(ball->position().z, finish.z + 2.2f, 0.8f);
    EXPECT_LT(std::abs(ball->position().x - finish.x), 2.6f);
  }
}

TEST(FinishScenery, TheBackdropStandsAheadOfTheCameraAtTheFinish) {
  GameFixture g(7);
  g.frame();
  g.frame();
  const engine::Vec3 finish = BounceMovement::platformStaticList->back()->position();
  const DesignerValues& v = g.game.values();
  const float cameraAtFinish = finish.z + v.cameraPosition.z - v.leaderStart.z;
  // On the reference screen shape the framing leaves it where it was placed.
  engine::InputFrame reference;
  reference.screenWidth = 1080;
  reference.screenHeight = 1920;
  g.frame(reference);
  EXPECT_NEAR(g.find("Backdrop")->position().z - cameraAtFinish, kBackdropDistance, 1e-3f);
  // A taller screen sees less of the width: the range moves back by the framing's rule.
  engine::InputFrame tall;
  tall.screenWidth = 1080;
  tall.screenHeight = 2400;
  g.frame(tall);
  EXPECT_NEAR(g.find("Backdrop")->position().z - cameraAtFinish, kBackdropDistance * 1.25f, 1e-2f);
}

}  // namespace
}  // namespace crowdhop::scenes
