// Tests of the follower chain that the leader's physics step runs over the crowd: the front
// ball's catch-up and tag, the follower rule table (trail point or contact point, followSpeed or
// the fixed catch-up step), the contact marker cleared on arrival, and empty crowds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "flow/scene_management.hpp"
#include "motion/bounce_movement.hpp"
#include "support/game_world.hpp"

namespace crowdhop::motion_test {
namespace {

using namespace testing;
using testing::PrintTo;

constexpr Vec3 kLeaderAt{0.0f, 1.0f, 0.0f};

// A leader standing still at kLeaderAt (no gravity, no platforms) with the given followSpeed.
BounceMovement& stillLeader(GameWorld& w, float followSpeed) {
  return w.leader(kLeaderAt, {}, false, followSpeed);
}

struct EmptyCase {
  const char* name;
  bool withList;
};

class EmptyCrowdTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyCrowdTest, OnlyTheSteeringRuns) {
  GameWorld w;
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
  GameWorld w;
  stillLeader(w, 0.0f);
  SceneObject& front = *w.installCrowd({{0.0f, 1.0f, -1.5f}})[0];  // tagged "BallFollow"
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
  GameWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls = w.installCrowd({kLeaderAt, kFollowerAt});
  balls[0]->setTag(tags::ballFollow());
  balls[1]->setTag(tags::ball());
  w.settle();
  SavePos& ahead = GameWorld::savePosOf(*balls[0]);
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
  GameWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls = w.installCrowd({kLeaderAt, kFollowerAt});
  w.settle();
  SavePos& ahead = GameWorld::savePosOf(*balls[0]);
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
  GameWorld w;
  stillLeader(w, 0.3f);
  // Each ball chases the last sampled position of the one ahead; with the front ball standing
  // on the still leader the whole line closes up onto that one point, exactly.
  std::vector<SceneObject*> balls =
      w.installCrowd({kLeaderAt, {0.0f, 1.0f, -1.0f}, {0.2f, 1.3f, -2.9f}, {-0.4f, 1.0f, -4.0f}});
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
  GameWorld w;
  stillLeader(w, 0.0f);
  std::vector<SceneObject*> balls = w.installCrowd({kLeaderAt, {0.0f, 1.0f, -5.0f}});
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
  GameWorld w;
  stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls =
      w.installCrowd({{0.0f, 1.0f, -2.0f}, {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, -4.0f}});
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

// Between steps the chain keeps what it found of each ball (its position slot, SavePos and tag)
// while nothing in the scene changes. A line of three balls behind a still leader, stepped once
// so that the chain has looked at every ball; each test changes the crowd, then steps again.
// After the first step ball 1 stands at z -2.75 and ball 2 at -5.75; the trail points are where
// the balls stood at their first frame (0, -3, -6), and no new sample is taken for 0.07 s.
struct SteppedLine {
  GameWorld w;
  BounceMovement& leader = stillLeader(w, 0.25f);
  std::vector<SceneObject*> balls;
  SteppedLine() {
    balls = w.installCrowd({kLeaderAt, {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, -6.0f}});
    w.settle();
    w.steps(1);
  }
};

TEST(FollowerChainAcrossSteps, RetagsABallThatOtherCodeRetagged) {
  SteppedLine line;
  line.balls[2]->setTag(tags::untagged());
  line.w.steps(1);
  EXPECT_EQ(line.balls[2]->tag(), tags::ballFollow());
}

TEST(FollowerChainAcrossSteps, FollowsTheListsNewOrder) {
  SteppedLine line;
  std::vector<SceneObject*>& list = *BallList::staticBallList;
  std::swap(list[1], list[2]);
  GameWorld::savePosOf(*line.balls[2]).savePos = {0.0f, 1.0f, -20.0f};
  line.w.steps(1);
  EXPECT_FLOAT_EQ(line.balls[2]->position().z, -5.5f);  // now second: towards ball 0's point
  EXPECT_FLOAT_EQ(line.balls[1]->position().z, -3.0f);  // now last: towards ball 2's, -20
}

TEST(FollowerChainAcrossSteps, MovesANewBallMadeWhereAFreedOneWas) {
  SteppedLine line;
  engine::Scene& scene = line.w.engine.scene();
  SceneObject* old = line.balls[1];
  const Vec3* oldSlot = old->localPositionAddress();
  const SavePos* oldSavePos = &GameWorld::savePosOf(*old);
  scene.destroy(*old);
  line.w.settle();  // frees it
  // Another object takes the freed ball's sphere slot and SavePos memory, and a new ball its
  // object: the list's pointer is the same, everything behind it is not.
  SceneObject& decoy = scene.create("Decoy", &line.leader.object());
  decoy.setLocalPosition({5.0f, 0.0f, 5.0f});
  line.w.engine.physics().addSphere(decoy, 0.5f, kCrowdLayer);
  const SavePos* decoySavePos = &decoy.addComponent<SavePos>();
  SceneObject& fresh = line.w.plainBall({0.0f, 1.0f, -4.0f});
  ASSERT_EQ(&fresh, old);
  ASSERT_EQ(decoy.localPositionAddress(), oldSlot);
  ASSERT_EQ(decoySavePos, oldSavePos);
  (*BallList::staticBallList)[1] = &fresh;
  line.w.settle();  // the new ball's first frame: its trail point is where it stands
  line.w.steps(1);
  EXPECT_FLOAT_EQ(fresh.position().z, -3.75f);
  EXPECT_EQ(decoy.localPosition(), (Vec3{5.0f, 0.0f, 5.0f}));
  EXPECT_FLOAT_EQ(line.balls[2]->position().z, -5.5f);  // towards the new ball's point, -4
}

// An element with a SavePos and nothing else (no sphere, no child): when it is freed and a
// bare object is made in its memory, nothing but the freeing tells that the object in the list
// is another one.
TEST(FollowerChainAcrossSteps, TakesABareObjectMadeWhereAFreedOneWasForWhatItIs) {
  SteppedLine line;
  engine::Scene& scene = line.w.engine.scene();
  SceneObject& odd = scene.create("Odd");
  odd.setPosition({0.0f, 1.0f, -3.0f});
  odd.addComponent<SavePos>();
  (*BallList::staticBallList)[1] = &odd;
  line.w.steps(1);  // ball 2 towards the odd one's trail point, -3: at -5.5
  scene.destroy(odd);
  line.w.settle();
  SceneObject& bare = scene.create("Bare");
  ASSERT_EQ(&bare, &odd);
  (*BallList::staticBallList)[1] = &bare;
  line.w.steps(1);
  EXPECT_EQ(bare.position(), (Vec3{0.0f, 0.25f, 0.0f}));  // towards ball 0's point, (0, 1, 0)
  EXPECT_FLOAT_EQ(line.balls[2]->position().z, -5.5f);    // no SavePos ahead: it stays
}

// A sphere added moves the object's position into the physics' flat array.
TEST(FollowerChainAcrossSteps, MovesAnObjectThatGotASphereWhereItsPositionNowIs) {
  SteppedLine line;
  SceneObject& odd = line.w.engine.scene().create("Odd");
  odd.setPosition({0.0f, 1.0f, -3.0f});
  odd.addComponent<SavePos>();
  (*BallList::staticBallList)[1] = &odd;
  line.w.steps(1);  // from -3 towards ball 0's point: -2.75
  line.w.engine.physics().addSphere(odd, 0.5f, kCrowdLayer);
  line.w.steps(1);
  EXPECT_EQ(odd.position(), (Vec3{0.0f, 1.0f, -2.5f}));
}

TEST(FollowerChainAcrossSteps, MovesAReparentedBallInTheWorld) {
  SteppedLine line;
  SceneObject& holder = line.w.engine.scene().create("Holder");
  holder.setPosition({10.0f, 0.0f, 0.0f});
  SceneObject& ball = *line.balls[2];
  ball.setParent(&holder);  // keeps its local position: it now stands at x 10
  const Vec3 from = ball.position();
  line.w.steps(1);
  EXPECT_EQ(ball.position(), moveTowards(from, {0.0f, 1.0f, -3.0f}, 0.25f));
}

}  // namespace
}  // namespace crowdhop::motion_test
