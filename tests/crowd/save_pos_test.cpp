// Tests of the per-ball component: trail sampling in game time, the platform-contact marker and
// its reset, the gate effect replay of the front ball, and the size pulse.
#include "crowd/save_pos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/game_world.hpp"

namespace crowdhop::crowd_test {
namespace {

using namespace testing;
using testing::PrintTo;

// A ball placed here touches a platform at the origin in the next physics step.
constexpr Vec3 kOnPlatform{0.0f, 0.9f, 0.0f};
// Clear of the platform, so that a test decides with its own onContact call when a contact
// happens.
constexpr Vec3 kAbove{0.0f, 6.0f, 0.0f};

TEST(SavePosStart, ConstructionAndFirstFrame) {
  GameWorld w({.crowdHolder = true});
  SceneObject& b = w.ball({1.0f, 2.0f, 3.0f});
  SavePos& s = GameWorld::savePosOf(b);
  ASSERT_TRUE(s.savePosList);
  EXPECT_TRUE(s.savePosList->empty());
  EXPECT_FLOAT_EQ(SavePos().savePosDuration, 0.07f);
  // A value the first frame has to overwrite; left at its default, the check for 0 below could
  // pass without any reset.
  s.savePostToFollow = 9;
  w.frame();
  EXPECT_EQ(s.savePos, (Vec3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(s.savePostToFollow, 0);
  // The ball is not the front of the crowd list, so its pulse starts growing at once.
  EXPECT_TRUE(s.increaseSize);
}

// Each ball's trail list is made only when first used, yet reads as a list of its own from the
// start; assigning a list, or none, replaces it.
TEST(SavePosStart, EachBallHasItsOwnTrailList) {
  SavePos a, b;
  a.savePosList->push_back(Vec3::one());
  EXPECT_EQ(a.savePosList->size(), 1u);
  EXPECT_TRUE(b.savePosList->empty());
  EXPECT_NE(a.savePosList.get(), b.savePosList.get());

  SavePos c, d;
  // Assigning the raw pointer shares the list instead of copying it, so the one entry pushed
  // through a is seen through c.
  c.savePosList = a.savePosList.get();
  EXPECT_EQ(c.savePosList->size(), 1u);  // the same list as a's
  d.savePosList = nullptr;
  // An explicit null stays null: reading it does not make a new list as it does for an untouched
  // field.
  EXPECT_FALSE(d.savePosList);
  EXPECT_TRUE(c.savePosList);
}

// The ball moves every frame; its trail point changes once per sampling period of game time and
// then holds the ball's position of that frame.
void expectSamplingEvery(float period, double frameSeconds) {
  GameWorld w({.crowdHolder = true});
  w.templateDuration = period;
  SceneObject& b = w.ball(Vec3::zero());
  SavePos& s = GameWorld::savePosOf(b);
  std::vector<double> sampledAt;
  Vec3 last = s.savePos;
  for (int f = 1; f <= 300; ++f) {
    // x is the frame number, so no two frames share a position and a changed trail point shows
    // that a sample was taken in this frame.
    b.setPosition({static_cast<float>(f), 0.0f, 0.0f});
    w.frame(frameSeconds);
    if (f == 1) {
      sampledAt.push_back(w.now());  // the first-frame step takes the first trail point
    } else if (!(s.savePos == last)) {
      EXPECT_EQ(s.savePos, b.position());
      sampledAt.push_back(w.now());
    }
    last = s.savePos;
  }
  // Without enough samples the loop over the gaps would check little or nothing and still pass.
  ASSERT_GT(sampledAt.size(), 3u);
  for (size_t i = 1; i < sampledAt.size(); ++i) {
    const double gap = sampledAt[i] - sampledAt[i - 1];
    // A wait can end only on a frame, so a gap is at least the period and less than one frame
    // longer. With 0.07 s and frames of 1/60 s, four frames make 0.067 s, which is too short, so
    // the sample falls on the fifth at 0.083 s.
    EXPECT_GE(gap, static_cast<double>(period) - kWakeSlack) << i;
    EXPECT_LT(gap, static_cast<double>(period) + frameSeconds + kWakeSlack) << i;
  }
}

TEST(SavePosSampling, EveryPeriodOfGameTime) {
  expectSamplingEvery(0.07f, 1.0 / 60.0);
  expectSamplingEvery(0.07f, 0.004);
  expectSamplingEvery(0.2f, 1.0 / 60.0);  // a template's own period
}

// The wait counts game time, so 30 frames at time scale 0 bring it no nearer its end. The six
// frames after the restart add 0.1 s, enough to finish a 0.07 s wait.
TEST(SavePosSampling, StopsWhileTimeStandsStill) {
  GameWorld w({.crowdHolder = true});
  SceneObject& b = w.ball(Vec3::zero());
  w.frame();
  w.engine.time().setTimeScale(0.0f);
  b.setPosition({5.0f, 0.0f, 0.0f});
  w.frames(30);
  EXPECT_EQ(GameWorld::savePosOf(b).savePos, Vec3::zero());
  w.engine.time().setTimeScale(1.0f);
  w.frames(6);
  EXPECT_EQ(GameWorld::savePosOf(b).savePos, (Vec3{5.0f, 0.0f, 0.0f}));
}

TEST(SavePosSampling, PeriodIsReadWhenTheWaitBegins) {
  GameWorld w({.crowdHolder = true});
  SceneObject& b = w.ball(Vec3::zero());
  SavePos& s = GameWorld::savePosOf(b);
  w.frame(0.01);  // first trail point; the first 0.07 s wait begins
  s.savePosDuration = 0.5f;
  b.setPosition({1.0f, 0.0f, 0.0f});
  w.frames(7, 0.01);  // 0.07 s later: the wait that had begun ends as it was
  // Ten-millisecond frames summed in double may fall just short of 0.07 s, so one more frame makes
  // sure that the wait has ended. The next wait then begins with the new 0.5 s.
  w.frame(0.01);
  EXPECT_EQ(s.savePos, (Vec3{1.0f, 0.0f, 0.0f}));
  b.setPosition({2.0f, 0.0f, 0.0f});
  w.frames(40, 0.01);  // well past 0.07 s, short of 0.5 s
  EXPECT_EQ(s.savePos, (Vec3{1.0f, 0.0f, 0.0f}));
  // Together with the 40 frames before, this makes 0.52 s since the ball moved to x = 2, past the
  // new period.
  w.frames(12, 0.01);
  EXPECT_EQ(s.savePos, (Vec3{2.0f, 0.0f, 0.0f}));
}

// ---- The contact marker ----

TEST(SavePosMarker, SetOnPlatformContactAndClearedAfterReset) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate({});
  SceneObject& b = w.ball({0.2f, 0.9f, -0.3f});
  SavePos& s = GameWorld::savePosOf(b);
  w.physicsFrame();
  ASSERT_TRUE(s.collideBounce);
  const double contactAt = w.now();
  EXPECT_EQ(s.savePosCollide, (Vec3{0.2f, 0.9f, -0.3f}));

  // Short frames pin the moment of clearing closely: 0.15 s is over on the 38th frame, at 0.152 s.
  constexpr double kDt = 0.004;
  // A marker that is never cleared leaves this negative, and the lower bound below then fails.
  double clearedAt = -1.0;
  for (int f = 0; f < 100 && clearedAt < 0; ++f) {
    w.frame(kDt);
    if (!s.collideBounce) clearedAt = w.now();
  }
  EXPECT_GE(clearedAt - contactAt, 0.15 - kWakeSlack);
  EXPECT_LT(clearedAt - contactAt, 0.15 + kDt + kWakeSlack);
  (void)g;
}

// A second contact moves the marked position but does not put off the reset that the first one
// started. The contacts come at 0.01 s and 0.11 s, and the marker is gone just after 0.16 s; a
// restarted wait would have kept it until 0.26 s.
TEST(SavePosMarker, FirstResetClearsASecondContactEarly) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate({});
  SceneObject& b = w.ball(kAbove);
  SavePos& s = GameWorld::savePosOf(b);
  w.frame(0.01);
  const double first = w.now();
  s.onContact(GameWorld::contactWith(*g.root));
  w.frames(10, 0.01);  // 0.1 s later
  b.setPosition({1.0f, 6.0f, 0.0f});
  s.onContact(GameWorld::contactWith(*g.root));
  EXPECT_EQ(s.savePosCollide, (Vec3{1.0f, 6.0f, 0.0f}));
  while (w.now() < first + 0.15 - kWakeSlack) {
    EXPECT_TRUE(s.collideBounce);
    w.frame(0.01);
  }
  // One more frame lets the due reset run, whichever side of the boundary the summed frame times
  // fell on.
  w.frame(0.01);
  EXPECT_FALSE(s.collideBounce);  // 0.05 s after the second contact, by the first reset
}

TEST(SavePosMarker, FinishPlatformSetsNoMarker) {
  GameWorld w({.crowdHolder = true});
  GateSetup fs;
  fs.finish = true;
  GateParts g = w.gate(fs);
  // The ball carries the front ball's tag, so the effect stays silent because of the platform and
  // not because of the ball.
  SceneObject& b = w.ball(kOnPlatform, tags::ball());
  w.physicsFrame();
  EXPECT_FALSE(GameWorld::savePosOf(b).collideBounce);
  EXPECT_EQ(g.effect->playCount(), 0);
}

// ---- The gate effect replay ----

struct ReplayCase {
  const char* name;
  bool frontBall;  // tagged "Ball"
  bool subtracting;
  bool alreadyPlaying;
  // Whether the contact must start the effect once more.
  bool replays;
};

class SavePosReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(SavePosReplayTest, OnlyTheFrontBallOnANonSubtractingGate) {
  const ReplayCase c = GetParam();
  GameWorld w({.crowdHolder = true});
  GateSetup gs;
  gs.substractOn = c.subtracting;
  gs.multiplier = c.subtracting ? -2 : 2;
  gs.multiplierOn = !c.subtracting;
  GateParts g = w.gate(gs);
  SceneObject& b = w.ball(kAbove, c.frontBall ? tags::ball() : tags::ballFollow());
  w.frame();
  if (c.alreadyPlaying) {
    g.effect->play();
    // Three frames move the effect off its beginning, so that an elapsed time of 0 after the
    // contact proves a restart.
    w.frames(3);
  }
  // Counted after the play call above, which raises the count itself.
  const long long before = g.effect->playCount();
  GameWorld::savePosOf(b).onContact(GameWorld::contactWith(*g.root));
  EXPECT_EQ(g.effect->playCount() - before, c.replays ? 1 : 0);
  if (c.replays) {
    EXPECT_TRUE(g.effect->isPlaying());
    EXPECT_FLOAT_EQ(g.effect->elapsed(), 0.0f);  // restarted from the beginning
  }
  EXPECT_TRUE(GameWorld::savePosOf(b).collideBounce);  // the marker does not depend on these
}

// The Follower and SubtractingGate rows each differ from FrontBall in one condition, so either one
// alone must stop the replay.
INSTANTIATE_TEST_SUITE_P(Cases, SavePosReplayTest,
                         ::testing::Values(ReplayCase{"FrontBall", true, false, false, true},
                                           ReplayCase{"FrontBallWhilePlaying", true, false, true,
                                                      true},
                                           ReplayCase{"Follower", false, false, false, false},
                                           ReplayCase{"SubtractingGate", true, true, false, false}),
                         CaseName());

// Here the contact comes from the physics step, not from a direct call, and one landing must play
// the effect exactly once.
TEST(SavePosReplay, FrontBallLandingPlaysTheEffect) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate({});
  w.crowd(1, kOnPlatform);
  w.physicsFrame();
  EXPECT_EQ(g.effect->playCount(), 1);
  EXPECT_TRUE(g.effect->isPlaying());
}

// ---- The size pulse ----

// Runs frames and returns child 0's scale after each.
std::vector<Vec3> pulse(GameWorld& w, SceneObject& b, int frames) {
  std::vector<Vec3> out;
  for (int f = 0; f < frames; ++f) {
    w.frame();
    out.push_back(GameWorld::bodyScaleOf(b));
  }
  return out;
}

TEST(SavePosPulse, GrowsThenShrinksThenRestsAtTwo) {
  GameWorld w({.crowdHolder = true});
  // Uneven axes show that each frame adds the same amount to all three: y stays 0.5 and z stays 1
  // below x until the snap makes them equal.
  w.bodyScale = {2.0f, 1.5f, 1.0f};
  // This ball takes the front place in the list; the one under test must not be in front, or it
  // would never grow.
  w.crowd(1, kAbove);
  SceneObject& b = w.ball(kAbove + Vec3{0.0f, 0.0f, -1.0f});
  const float dt = 1.0f / 60.0f;
  const std::vector<Vec3> s = pulse(w, b, 120);

  Vec3 prev = w.bodyScale;
  size_t f = 0;
  for (; f < s.size() && s[f].x > prev.x; ++f) {  // growing by 1 per second on every axis
    EXPECT_NEAR(s[f].x - prev.x, dt, 1e-5f);
    EXPECT_NEAR(s[f].y - s[f].x, -0.5f, 1e-5f);
    EXPECT_NEAR(s[f].z - s[f].x, -1.0f, 1e-5f);
    prev = s[f];
  }
  // x alone is held against the limit of 2.4, and growth stops in the frame that passes it, so the
  // peak lies at most one frame's growth above.
  EXPECT_GT(prev.x, 2.4f);
  EXPECT_LE(prev.x, 2.4f + dt + 1e-5f);
  for (; f < s.size() && prev.x > 2.0f; ++f) {  // shrinking by 0.6 per second, to below 2
    EXPECT_NEAR(s[f].x - prev.x, -0.6f * dt, 1e-5f);
    EXPECT_NEAR(s[f].y - s[f].x, -0.5f, 1e-5f);
    prev = s[f];
  }
  // The shrinking must end within the 120 frames, or the loop below would have nothing to check.
  // Growing takes about 25 frames and shrinking about 42.
  ASSERT_LT(f, s.size());
  for (; f < s.size(); ++f) EXPECT_EQ(s[f], (Vec3{2.0f, 2.0f, 2.0f}));  // snapped, and rests
  EXPECT_FALSE(GameWorld::savePosOf(b).increaseSize);
}

// A start above 2.4 loses 0.01 in the very first frame, giving 2.49 and then 2.48: the limit is
// applied before any growth is added.
TEST(SavePosPulse, TemplateAboveTheLimitOnlyShrinks) {
  GameWorld w({.crowdHolder = true});
  w.bodyScale = {2.5f, 2.5f, 2.5f};
  w.crowd(1, kAbove);
  SceneObject& b = w.ball(kAbove + Vec3{0.0f, 0.0f, -1.0f});
  const std::vector<Vec3> s = pulse(w, b, 2);
  EXPECT_FLOAT_EQ(s[0].x, 2.5f - 0.6f / 60.0f);
  EXPECT_FLOAT_EQ(s[1].x, 2.5f - 2.0f * 0.6f / 60.0f);
  EXPECT_FALSE(GameWorld::savePosOf(b).increaseSize);
}

struct FrontCase {
  const char* name;
  Vec3 start;
  Vec3 afterOneFrame;
};

class SavePosFrontTest : public ::testing::TestWithParam<FrontCase> {};

TEST_P(SavePosFrontTest, FrontBallNeverGrows) {
  const FrontCase c = GetParam();
  GameWorld w({.crowdHolder = true});
  w.bodyScale = c.start;
  SceneObject& front = *w.crowd(1, kAbove)[0];
  w.frame();
  const Vec3 s = GameWorld::bodyScaleOf(front);
  EXPECT_FLOAT_EQ(s.x, c.afterOneFrame.x);
  EXPECT_FLOAT_EQ(s.y, c.afterOneFrame.y);
  EXPECT_FLOAT_EQ(s.z, c.afterOneFrame.z);
  EXPECT_FALSE(GameWorld::savePosOf(front).increaseSize);
  // The flag is set again from outside, and the next frame must still not enlarge the front ball.
  GameWorld::savePosOf(front).startGrowing();  // even when told to grow
  w.frame();
  EXPECT_LE(GameWorld::bodyScaleOf(front).x, s.x);
}

constexpr float kShrink = 0.6f / 60.0f;
// x alone picks the branch, and the result applies to all axes. At exactly 2 nothing changes, even
// with y at 3 and z at 1; 1.5 snaps the whole scale to 2; 2.3 takes 0.01 off each axis.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePosFrontTest,
    ::testing::Values(FrontCase{"AtRest", {2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}},
                      FrontCase{"ExactlyTwoIsLeftAlone", {2.0f, 3.0f, 1.0f}, {2.0f, 3.0f, 1.0f}},
                      FrontCase{"BelowTwoSnaps", {1.5f, 1.0f, 1.8f}, {2.0f, 2.0f, 2.0f}},
                      FrontCase{"AboveTwoShrinks",
                                {2.3f, 2.2f, 2.1f},
                                {2.3f - kShrink, 2.2f - kShrink, 2.1f - kShrink}}),
    CaseName());

TEST(SavePosPulse, ASettledBallGrowsAgainWhenAGateSaysSo) {
  GameWorld w({.crowdHolder = true});
  w.bodyScale = {2.0f, 2.0f, 2.0f};
  SceneObject& ball = *w.crowd(2, kAbove)[1];
  w.frame();
  // One frame of growth left x near 2.017. Shrinking by 0.01 a frame drops it below 2 on the
  // second frame and the third snaps it, so six frames are ample.
  GameWorld::savePosOf(ball).increaseSize = false;  // its pulse is over: it shrinks back
  w.frames(6);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(ball).x, 2.0f);
  GameWorld::savePosOf(ball).startGrowing();
  w.frames(2);
  EXPECT_GT(GameWorld::bodyScaleOf(ball).x, 2.0f);
}

TEST(SavePosPulse, BallThatBecomesFrontStopsGrowing) {
  GameWorld w({.crowdHolder = true});
  std::vector<SceneObject*> balls = w.crowd(2, kAbove);
  w.frames(3);
  ASSERT_TRUE(GameWorld::savePosOf(*balls[1]).increaseSize);
  // The pulse takes the front ball from the list's first place as it stands in each frame, so
  // dropping the old front is enough to turn this ball from growing to shrinking.
  BallList::staticBallList->erase(BallList::staticBallList->begin());
  const float x = GameWorld::bodyScaleOf(*balls[1]).x;
  w.frame();
  EXPECT_FALSE(GameWorld::savePosOf(*balls[1]).increaseSize);
  EXPECT_LT(GameWorld::bodyScaleOf(*balls[1]).x, x);
}

// With no holder the shared list is null, so the pulse has no front ball to compare with and must
// treat this one as an ordinary ball that grows.
TEST(SavePosPulse, NoCrowdListStillPulses) {
  GameWorld w;
  SceneObject& b = w.ball(kAbove);
  w.frame();
  EXPECT_FALSE(BallList::staticBallList);
  EXPECT_GT(GameWorld::bodyScaleOf(b).x, 2.0f);
}

}  // namespace
}  // namespace crowdhop::crowd_test
