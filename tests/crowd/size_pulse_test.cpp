// Tests of the size pulse run as one pass over the crowd: who takes part (from the first frame
// until the body rests, again when a gate says so), balls hidden by a subtraction or hidden
// outright, balls made while others are mid-pulse, the front ball's rule as the crowd list
// changes (replaced, or naming an object that is gone), a load that replaces the whole crowd, and
// bodies the physics must hear of.
#include "crowd/size_pulse.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "crowd/save_pos.hpp"
#include "support/game_world.hpp"

namespace crowdhop::crowd_test {
namespace {

using namespace testing;
using testing::PrintTo;

constexpr Vec3 kOnPlatform{0.0f, 0.9f, 0.0f};
constexpr Vec3 kAbove{0.0f, 6.0f, 0.0f};
constexpr float kDt = 1.0f / 60.0f;

size_t pulsing(GameWorld& w) {
  return w.engine.scene().framePass<SizePulse>().size();
}

// The pulse of a ball made from the world's template (child scale 2) that is not the front
// ball: `frames` frames after its first, its child's x.
float grownFor(int frames) {
  float x = 2.0f;
  for (int f = 0; f < frames; ++f) x += kDt;
  return x;
}

TEST(SizePulse, SettledBallsLeaveAndAGateBringsThemBack) {
  GameWorld w({.crowdHolder = true});
  std::vector<SceneObject*> balls = w.crowd(3, kAbove);
  w.frame();
  EXPECT_EQ(pulsing(w), 2u);  // the front ball rests at once
  w.frames(120);              // 0.4 s growing, 0.67 s shrinking, then the snap to 2
  EXPECT_EQ(pulsing(w), 0u);
  for (SceneObject* b : balls) EXPECT_EQ(GameWorld::bodyScaleOf(*b), (Vec3{2.0f, 2.0f, 2.0f}));

  GameWorld::savePosOf(*balls[2]).startGrowing();
  GameWorld::savePosOf(*balls[2]).startGrowing();  // once is enough
  EXPECT_EQ(pulsing(w), 1u);
  w.frame();
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[2]).x, grownFor(1));
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[1]).x, 2.0f);
}

// A subtraction hides its balls by switching off their mesh and sphere; their SavePos goes on,
// so they pulse on as the visible ones do, to rest, also once the list has dropped them.
TEST(SizePulse, BallsHiddenByASubtractionPulseOnToRest) {
  GameWorld w({.crowdHolder = true});
  GateSetup gs;
  gs.multiplier = -2;
  gs.substractOn = true;
  w.gate(gs);
  std::vector<SceneObject*> balls = w.crowd(4, kOnPlatform, {0.0f, 3.0f, -1.0f});
  bool hiddenSeen = false;
  for (int f = 0; f < 120; ++f) {
    w.frame();
    hiddenSeen |= GameWorld::hidden(*balls[3]);
    // Ball 1 stays visible; balls 2 and 3 were made in the same frame.
    EXPECT_EQ(GameWorld::bodyScaleOf(*balls[3]), GameWorld::bodyScaleOf(*balls[1])) << f;
    EXPECT_EQ(GameWorld::bodyScaleOf(*balls[2]), GameWorld::bodyScaleOf(*balls[1])) << f;
  }
  ASSERT_TRUE(hiddenSeen);
  EXPECT_TRUE(GameWorld::hidden(*balls[2]));
  EXPECT_EQ(BallList::staticBallList->size(), 2u);
  EXPECT_EQ(GameWorld::bodyScaleOf(*balls[3]), (Vec3{2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(pulsing(w), 0u);
}

// A ball whose object is hidden takes no frame steps: its pulse misses those frames, keeps its
// place, and goes on from where it stood once the ball is shown again.
TEST(SizePulse, AHiddenObjectMissesFramesAndGoesOnWhenShown) {
  GameWorld w({.crowdHolder = true});
  SceneObject& ball = *w.crowd(2, kAbove)[1];
  w.frames(3);
  ball.setActive(false);
  w.frames(5);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(ball).x, grownFor(3));
  EXPECT_EQ(pulsing(w), 1u);
  ball.setActive(true);
  w.frames(2);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(ball).x, grownFor(5));
}

struct MadeMidPulseCase {
  const char* name;
  bool byGate;  // else instantiated between frames
};

class SizePulseMadeMidPulseTest : public ::testing::TestWithParam<MadeMidPulseCase> {};

// Balls made while others are mid-pulse start their own from their template size in their first
// frame, and the others go on as before.
TEST_P(SizePulseMadeMidPulseTest, StartsItsOwnPulse) {
  GameWorld w({.crowdHolder = true});
  GateSetup gs;
  gs.multiplier = 2;
  gs.multiplierOn = true;
  GateParts g = w.gate(gs);
  std::vector<SceneObject*> balls = w.crowd(2, kAbove);
  w.frames(10);
  SceneObject* made = nullptr;
  if (GetParam().byGate) {
    g.gate->onContact(GameWorld::contactWith(*balls[0]));
    ASSERT_EQ(BallList::staticBallList->size(), 4u);
    made = (*BallList::staticBallList)[3];
  } else {
    made = &w.ball(kAbove);
  }
  w.frame();
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*made).x, grownFor(1));
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[1]).x, grownFor(11));
  EXPECT_EQ(pulsing(w), GetParam().byGate ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizePulseMadeMidPulseTest,
                         ::testing::Values(MadeMidPulseCase{"ByAGate", true},
                                           MadeMidPulseCase{"BetweenFrames", false}),
                         CaseName());

// The front ball of the list as it stands in each frame never grows, whichever list that is.
TEST(SizePulse, FrontRuleFollowsAReplacedList) {
  GameWorld w({.crowdHolder = true});
  std::vector<SceneObject*> balls = w.crowd(3, kAbove);
  w.frames(3);
  ObjectList other = newList<SceneObject*>();
  other->push_back(balls[2]);
  BallList::staticBallList = other;
  w.frame();
  EXPECT_FALSE(GameWorld::savePosOf(*balls[2]).increaseSize);
  EXPECT_LT(GameWorld::bodyScaleOf(*balls[2]).x, grownFor(3));  // shrinking now
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[1]).x, grownFor(4));
}

// The list may go on naming a ball that was destroyed and freed; the pass only compares it.
TEST(SizePulse, AListNamingAFreedFrontBallLeavesTheOthersAlone) {
  GameWorld w({.crowdHolder = true});
  std::vector<SceneObject*> balls = w.crowd(3, kAbove);
  w.frame();
  w.engine.scene().destroy(*balls[0]);
  w.settle();  // freed
  w.frames(2);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[1]).x, grownFor(3));
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*balls[2]).x, grownFor(3));
  EXPECT_EQ(pulsing(w), 2u);
}

// A load destroys the crowd (its balls leave the pass) and the new scene's holder installs its
// own list, whose front ball does not grow.
TEST(SizePulse, ALoadReplacesTheCrowdAndItsList) {
  GameWorld w({.crowdHolder = true});
  w.crowd(3, kAbove);
  w.frames(3);
  ASSERT_EQ(pulsing(w), 2u);
  std::vector<SceneObject*> next;
  w.engine.scenes().addScene(2, "again", [&](engine::Scene& scene) {
    auto& holder = scene.create("BallList").addComponent<BallList>();
    for (int i = 0; i < 2; ++i) {
      SceneObject& b = scene.instantiate(w.ballTemplate,
                                         kAbove + Vec3{0.0f, 0.0f, -1.0f * static_cast<float>(i)},
                                         Quat::identity());
      holder.ballList->push_back(&b);
      next.push_back(&b);
    }
  });
  w.engine.scenes().loadScene(2);
  w.frame();  // the load, at the end of the frame
  EXPECT_EQ(pulsing(w), 0u);
  w.frame();
  ASSERT_EQ(BallList::staticBallList->front(), next[0]);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*next[0]).x, 2.0f);
  EXPECT_FLOAT_EQ(GameWorld::bodyScaleOf(*next[1]).x, grownFor(1));
  EXPECT_EQ(pulsing(w), 1u);
}

struct BodyCase {
  const char* name;
  bool sphereOnBody;  // the physics must hear of its scale: set through the object
};

class SizePulseBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SizePulseBodyTest, EveryBodyPulsesAlike) {
  GameWorld w({.crowdHolder = true});
  std::vector<SceneObject*> balls = w.crowd(2, kAbove);
  SceneObject& odd = w.ball(kAbove + Vec3{0.0f, 0.0f, -5.0f});
  if (GetParam().sphereOnBody) w.engine.physics().addSphere(*odd.child(0), 0.1f, kCrowdLayer);
  for (int f = 0; f < 90; ++f) {
    w.frame();
    EXPECT_EQ(GameWorld::bodyScaleOf(odd), GameWorld::bodyScaleOf(*balls[1])) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SizePulseBodyTest,
                         ::testing::Values(BodyCase{"Plain", false},
                                           BodyCase{"CarryingASphere", true}),
                         CaseName());

// A SavePos on an object with no body grows nothing; it takes part while its flag is set.
TEST(SizePulse, ABallWithNoBodyLeavesOnceItsFlagIsClear) {
  GameWorld w({.crowdHolder = true});
  SceneObject& odd = w.engine.scene().create("Odd");
  odd.setPosition(kAbove);
  SavePos& s = odd.addComponent<SavePos>();
  w.frames(2);
  EXPECT_EQ(pulsing(w), 1u);
  s.increaseSize = false;
  w.frame();
  EXPECT_EQ(pulsing(w), 0u);
}

}  // namespace
}  // namespace crowdhop::crowd_test
