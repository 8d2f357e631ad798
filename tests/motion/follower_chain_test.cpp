// Tests of the follower chain that the leader's physics step runs over the crowd: the front
// ball's catch-up and tag, the follower rule table (trail point or contact point, followSpeed or
// the fixed catch-up step), the contact marker cleared on arrival, and empty crowds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion/bounce_movement.hpp"
#include "motion/motion_fixture.hpp"

namespace crowdhop::motion_test {
namespace {

using testing::PrintTo;

constexpr Vec3 kLeaderAt{0.0f, 1.0f, 0.0f};

// A leader standing still at kLeaderAt (no gravity, no platforms) with the given followSpeed.
BounceMovement& stillLeader(MotionWorld& w, float followSpeed) {
  BounceMovement& b = w.leader(kLeaderAt, {}, false);
  b.followSpeed = followSpeed;
  return b;
}

struct EmptyCase {
  const char* name;
  bool withList;
};

class EmptyCrowdTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyCrowdTest, OnlyTheSteeringRuns) {
  MotionWorld w;
  BallList::staticBallList = GetParam().withList ? newList<SceneObject*>() : nullptr;
  BounceMovement& b = stillLeader(w, 0.3f);
  w.settle(touchFrame(TouchPhase::Began, 500.0f, 800.0f));
  w.settle(touchFrame(TouchPhase::Moved, 600.0f, 800.0f));
  w.steps(2);
  EXPECT_EQ(b.object().position().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyCrowdTest,
                         ::testing::Values(EmptyCase{"NoList", false},
                                           EmptyCase{"EmptyList", true}),
                         CaseName());

// ---- The front ball ----

struct FrontCase {
  const char* name;
  bool decrease;
  const char* tagAfter;
};

class FrontBallTest : public ::testing::TestWithParam<FrontCase> {};

TEST_P(FrontBallTest, CatchesUpByAtMostPointSixFiveAndLandsOnTheLeader) {
  MotionWorld w;
  stillLeader(w, 0.0f);
  SceneObject& front = *w.crowd({{0.0f, 1.0f, -1.5f}})[0];  // tagged "BallFollow"
  w.settle();
  SpawnBallOnCollision::decreaseInProgress = GetParam().decrease;
  const float expected[] = {-0.85f, -0.2f, 0.0f, 0.0f};
  for (float z : expected) {
    w.steps(1);
    EXPECT_NEAR(front.position().z, z, 1e-6f);
  }
  EXPECT_EQ(front.position(), kLeaderAt);
  EXPECT_EQ(front.tag(), Tag(GetParam().tagAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontBallTest,
                         ::testing::Values(FrontCase{"Tagged", false, "Ball"},
                                           FrontCase{"NotRetaggedDuringASubtraction", true,
                                                     "BallFollow"}),
                         CaseName());

// ---- The follower rule ----

// Ball 0 stands on the leader; ball 1 stands 5 units from both of ball 0's points: its trail
// point (3, 1, -30) and its contact point (-3, 1, -30). One physics step shows where ball 1 went.
struct RuleCase {
  const char* name;
  bool collideBounce;
  bool gameOver;
  bool decrease;
  Vec3 expected;
};

constexpr Vec3 kFollowerAt{0.0f, 1.0f, -34.0f};
constexpr Vec3 kTrailPoint{3.0f, 1.0f, -30.0f};
constexpr Vec3 kContactPoint{-3.0f, 1.0f, -30.0f};

class FollowerRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FollowerRuleTest, PicksTargetAndStep) {
  const RuleCase& c = GetParam();
  MotionWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls = w.crowd({kLeaderAt, kFollowerAt});
  balls[0]->setTag(tags::ballFollow());
  balls[1]->setTag(tags::ball());
  w.settle();
  SavePos& ahead = MotionWorld::savePosOf(*balls[0]);
  ahead.savePos = kTrailPoint;
  ahead.savePosCollide = kContactPoint;
  ahead.collideBounce = c.collideBounce;
  SceneManagement::toogleGameOverCanvas = c.gameOver;
  SpawnBallOnCollision::decreaseInProgress = c.decrease;
  w.steps(1);
  expectVec(balls[1]->position(), c.expected);
  EXPECT_EQ(ahead.collideBounce, c.collideBounce);  // still far from the contact point
  EXPECT_EQ(balls[1]->tag(), tags::ballFollow());
  EXPECT_EQ(balls[0]->tag(), c.decrease ? tags::ballFollow() : tags::ball());
}

// 0.65 along (0.6, 0, 0.8) is (0.39, 0, 0.52); 0.25 is (0.15, 0, 0.2).
INSTANTIATE_TEST_SUITE_P(
    Rows, FollowerRuleTest,
    ::testing::Values(
        RuleCase{"TrailGameOver", false, true, false, {0.39f, 1.0f, -33.48f}},
        RuleCase{"TrailGameOverDuringSubtraction", false, true, true, {0.39f, 1.0f, -33.48f}},
        RuleCase{"TrailSubtraction", false, false, true, {0.39f, 1.0f, -33.48f}},
        RuleCase{"TrailFollowSpeed", false, false, false, {0.15f, 1.0f, -33.8f}},
        RuleCase{"ContactGameOver", true, true, false, {-0.39f, 1.0f, -33.48f}},
        RuleCase{"ContactGameOverDuringSubtraction", true, true, true, {-0.39f, 1.0f, -33.48f}},
        RuleCase{"ContactSubtraction", true, false, true, {-0.39f, 1.0f, -33.48f}},
        RuleCase{"ContactFollowSpeed", true, false, false, {-0.15f, 1.0f, -33.8f}}),
    CaseName());

TEST(FollowerRule, ArrivingOnTheContactPointClearsTheMarkerAndTurnsBackToTheTrail) {
  MotionWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls = w.crowd({kLeaderAt, kFollowerAt});
  w.settle();
  SavePos& ahead = MotionWorld::savePosOf(*balls[0]);
  ahead.savePos = {0.0f, 1.0f, -40.0f};
  ahead.savePosCollide = {0.0f, 1.0f, -33.5f};
  ahead.collideBounce = true;
  w.steps(1);
  EXPECT_EQ(balls[1]->position().z, -33.75f);
  EXPECT_TRUE(ahead.collideBounce);
  w.steps(1);
  EXPECT_EQ(balls[1]->position(), ahead.savePosCollide);
  EXPECT_FALSE(ahead.collideBounce);
  w.steps(1);
  EXPECT_EQ(balls[1]->position().z, -33.75f);  // back towards the trail point behind it
}

TEST(FollowerRule, EveryFollowerEndsExactlyOnAStillTrailPoint) {
  MotionWorld w;
  stillLeader(w, 0.3f);
  // Each ball chases the last sampled position of the one ahead; with the front ball standing
  // on the still leader the whole line closes up onto that one point, exactly.
  std::vector<SceneObject*> balls =
      w.crowd({kLeaderAt, {0.0f, 1.0f, -1.0f}, {0.2f, 1.3f, -2.9f}, {-0.4f, 1.0f, -4.0f}});
  w.settle();
  for (int i = 0; i < 4; ++i) w.steps(1);
  EXPECT_EQ(balls[1]->position(), kLeaderAt);  // 0.3 per step over 1.0: 0.7, 0.4, 0.1, 0
  for (int i = 0; i < 100; ++i) w.steps(1);
  for (SceneObject* b : balls) EXPECT_EQ(b->position(), kLeaderAt);
}

struct StillCase {
  const char* name;
  bool gameOver;
  bool decrease;
  float z;  // of the follower after one step, from -5
};

class ZeroFollowSpeedTest : public ::testing::TestWithParam<StillCase> {};

TEST_P(ZeroFollowSpeedTest, FollowersMoveOnlyToCatchUp) {
  const StillCase& c = GetParam();
  MotionWorld w;
  stillLeader(w, 0.0f);
  std::vector<SceneObject*> balls = w.crowd({kLeaderAt, {0.0f, 1.0f, -5.0f}});
  w.settle();
  SceneManagement::toogleGameOverCanvas = c.gameOver;
  SpawnBallOnCollision::decreaseInProgress = c.decrease;
  w.steps(1);
  EXPECT_NEAR(balls[1]->position().z, c.z, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroFollowSpeedTest,
                         ::testing::Values(StillCase{"Playing", false, false, -5.0f},
                                           StillCase{"GameOver", true, false, -4.35f},
                                           StillCase{"Subtraction", false, true, -4.35f}),
                         CaseName());

TEST(FollowerChain, RunsAndRetagsAfterTheLeaderHasStopped) {
  MotionWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls =
      w.crowd({{0.0f, 1.0f, -2.0f}, {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, -4.0f}});
  balls[0]->setTag(tags::ballFollow());
  balls[1]->setTag(tags::ball());
  balls[2]->setTag(tags::untagged());
  w.settle();
  SceneManagement::toogleVictoryCanvas = true;
  BounceMovement::stopFollow = true;
  w.steps(1);
  EXPECT_NEAR(balls[0]->position().z, -1.35f, 1e-6f);
  EXPECT_NEAR(balls[1]->position().z, -2.75f, 1e-6f);  // towards ball 0's trail point, -2
  EXPECT_NEAR(balls[2]->position().z, -3.75f, 1e-6f);
  EXPECT_EQ(balls[0]->tag(), tags::ball());
  EXPECT_EQ(balls[1]->tag(), tags::ballFollow());
  EXPECT_EQ(balls[2]->tag(), tags::ballFollow());
}

}  // namespace
}  // namespace crowdhop::motion_test
