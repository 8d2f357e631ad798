// Tests of the gates: their start-up (label, font, value), multiplication, the timed subtraction
// with its splats and stop flags, finish counting, and contacts that must do nothing.
#include "crowd/spawn_ball_on_collision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "flow/scene_management.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "support/cases.hpp"
#include "support/game_world.hpp"

namespace crowdhop::crowd_test {
namespace {

using namespace testing;
using testing::PrintTo;

using Strings = std::vector<std::string>;

// The y of 0.9 lets a physics frame report a contact with the gate's platform, so tests place a
// ball here to trigger the gate without calling onContact.
constexpr Vec3 kOnPlatform{0.0f, 0.9f, 0.0f};  // a ball resting on a platform at the origin
constexpr Vec3 kAbove{0.0f, 6.0f, 0.0f};       // clear of every platform

// ---- Start-up: font, value and label ----

struct LabelCase {
  const char* name;
  // Built in the table by setup(value, multiplierOn, substractOn, fixed, withLabel).
  GateSetup setup;
  const char* text;  // nullptr: no label
  // The gate's multiplier after its first frame, checked in rows without a label too.
  int valueAfter;
  const char* font;  // label font afterwards
};

class GateStartTest : public ::testing::TestWithParam<LabelCase> {};

// One frame is enough for the gate's start-up to run. Text and font are compared only when the row
// has a text, so the empty font name in the unlabelled rows is never looked at.
TEST_P(GateStartTest, SetsFontValueAndLabel) {
  const LabelCase& c = GetParam();
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(c.setup);
  w.frame();
  EXPECT_EQ(g.gate->multiplier, c.valueAfter);
  if (c.text) {
    EXPECT_EQ(g.label->text, c.text);
    EXPECT_EQ(g.label->font->name, c.font);
  }
}

// Fields not named here, such as finish and position, keep their GateSetup defaults; tests that
// need them set them on the result.
GateSetup setup(int value, bool multiplierOn, bool substractOn, bool fixed = false,
                bool withLabel = true) {
  GateSetup s;
  s.multiplier = value;
  s.multiplierOn = multiplierOn;
  s.substractOn = substractOn;
  s.fixed = fixed;
  s.withLabel = withLabel;
  return s;
}

// A gate that is not fixed turns 0, -1 and any value without a flag into 1 and shows a blank:
// setup(5, false, false) ends at 1. Positive values above 1 read "X 5", negative ones just "-3". A
// fixed gate keeps both its value and the template font. The last two rows are fixed as well as
// unlabelled, and keep their 0 and -1.
INSTANTIATE_TEST_SUITE_P(
    Labels, GateStartTest,
    ::testing::Values(
        LabelCase{"Zero", setup(0, false, true), " ", 1, "red"},
        LabelCase{"MinusOne", setup(-1, false, true), " ", 1, "red"},
        LabelCase{"One", setup(1, true, false), " ", 1, "green"},
        LabelCase{"Five", setup(5, true, false), "X 5", 5, "green"},
        LabelCase{"MinusThree", setup(-3, false, true), "-3", -3, "red"},
        LabelCase{"BothFlagsSubtractWins", setup(-4, true, true), "-4", -4, "red"},
        LabelCase{"NeutralIgnoresValue", setup(5, false, false), " ", 1, "template"},
        LabelCase{"FixedKeepsFontAndValue", setup(-4, false, true, true), "-4", -4, "template"},
        LabelCase{"FixedNeutralKeepsValue", setup(3, false, false, true), "X 3", 3, "template"},
        LabelCase{"NoLabelZeroStays", setup(0, false, false, true, false), nullptr, 0, ""},
        LabelCase{"NoLabelMinusOneStays", setup(-1, false, false, true, false), nullptr, -1, ""}),
    CaseName());

TEST(GateStart, HidesCounterClearsFlagAndFindsItsEmitter) {
  GameWorld w({.crowdHolder = true});
  GateSetup s;
  s.finish = true;
  GateParts g = w.gate(s);
  // The flag is static and shared by all gates. Raising it before the first frame means the false
  // below can only come from start-up.
  SpawnBallOnCollision::decreaseInProgress = true;
  w.frame();
  EXPECT_FALSE(g.counter->activeSelf());
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
  EXPECT_EQ(g.gate->currentSceneIndex, 1);
  EXPECT_EQ(g.gate->audioSource, g.emitter);
}

// ---- Multiplication ----

struct MultiplyCase {
  const char* name;
  int crowd;
  int value;
};

class GateMultiplyTest : public ::testing::TestWithParam<MultiplyCase> {};

// The original balls must keep their places at the head of the list, with the new ones appended
// after them. Three balls times five gives 15 entries: indices 0 to 2 are the old balls, 3 to 14
// the twelve new ones.
TEST_P(GateMultiplyTest, GrowsTheCrowdAtItsTail) {
  const auto [name, crowd, value] = GetParam();
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(value, true, false));
  // The front ball lands; the rest of the crowd waits in the air behind it.
  std::vector<SceneObject*> balls = w.crowd(crowd, kOnPlatform, {0.0f, 3.0f, -1.0f});
  // Copied before the physics frame, because that frame brings the contact and the multiplication.
  // New balls must appear where the last ball stood at that moment, which for a crowd of one is
  // the landing ball itself.
  const Vec3 tail = balls.back()->position();
  w.physicsFrame();

  const ObjectList& list = BallList::staticBallList;
  // An ASSERT, since the loops below index the list by the crowd's size and would read past the
  // end of a shorter one.
  ASSERT_EQ(list->size(), static_cast<size_t>(crowd * value));
  for (size_t i = 0; i < balls.size(); ++i) EXPECT_EQ((*list)[i], balls[i]);
  for (size_t i = balls.size(); i < list->size(); ++i) {
    EXPECT_EQ((*list)[i]->position(), tail);
    EXPECT_EQ((*list)[i]->rotation(), Quat::identity());
  }
  // The sound plays once per contact, however many balls are made. takeShots also empties the
  // record, so a later call reports only newer shots.
  EXPECT_EQ(w.takeShots(g.emitter), Strings{"multiply"});
}

INSTANTIATE_TEST_SUITE_P(Crowds, GateMultiplyTest,
                         ::testing::Values(MultiplyCase{"OneBallTimesThree", 1, 3},
                                           MultiplyCase{"FourBallsTimesTwo", 4, 2},
                                           MultiplyCase{"ThreeBallsTimesFive", 3, 5}),
                         CaseName());

// The contact is delivered by hand to balls in the air, so no physics step runs between the
// multiplication and the check. Two balls times three leaves six, of which indices 2 to 5 are new.
TEST(GateMultiply, NewBallsStartGrowing) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(3, true, false));
  std::vector<SceneObject*> balls = w.crowd(2, kAbove);
  w.frame();
  g.gate->onContact(GameWorld::contactWith(*balls[0]));
  const ObjectList& list = BallList::staticBallList;
  ASSERT_EQ(list->size(), 6u);
  // Before their first frame, so the flag is the gate's doing.
  for (size_t i = 2; i < list->size(); ++i)
    EXPECT_TRUE(GameWorld::savePosOf(*(*list)[i]).increaseSize);
}

TEST(GateMultiply, EmptyCrowdCreatesNothing) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(3, true, false));
  w.ball(kOnPlatform, tags::ball());  // a front ball that the crowd list does not hold
  w.frame();
  // Counted after the start-up frame, so that anything created there is not mistaken for a ball
  // made by the contact.
  const size_t objects = w.engine.scene().objectCount();
  w.physicsFrame();
  EXPECT_TRUE(BallList::staticBallList->empty());
  EXPECT_EQ(w.engine.scene().objectCount(), objects);
  EXPECT_EQ(w.takeShots(g.emitter), Strings{"multiply"});
}

TEST(GateSound, MissingClipsStaySilent) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(2, true, false));
  // Two entries, the second null: the multiplication needs index 1 and finds no clip, while the
  // subtraction below needs index 2, past the end. Both must be skipped quietly.
  g.gate->audioClips = {&w.clips[0], nullptr};
  std::vector<SceneObject*> balls = w.crowd(1, kOnPlatform);
  w.physicsFrame();
  // A missing clip silences the gate but does not stop its work: one ball still becomes two.
  EXPECT_EQ(BallList::staticBallList->size(), 2u);
  // Set after start-up, which would turn the -1 of a gate that is not fixed into 1.
  g.gate->multiplier = -1;
  g.gate->onContact(GameWorld::contactWith(*balls[0]));  // clip 2 is not there at all
  EXPECT_TRUE(w.takeShots(g.emitter).empty());
}

// ---- Subtraction ----

// Returns the float draws it was given and checks that every draw spans the splat spread.
class ScriptedRandom final : public engine::Random {
 public:
  explicit ScriptedRandom(std::deque<float> floats) : floats_(std::move(floats)) {}
  int32_t range(int32_t first, int32_t) override { return first; }
  // The bounds are checked on each float draw made through the engine's random, so a draw with
  // another spread fails the test that installed this script.
  float range(float a, float b) override {
    EXPECT_FLOAT_EQ(a, -1.5f);
    EXPECT_FLOAT_EQ(b, 1.5f);
    // Once the script is used up, draws fall in the middle of the spread, which puts a splat
    // exactly at the contact point.
    if (floats_.empty()) return 0.0f;
    const float v = floats_.front();
    floats_.pop_front();
    return v;
  }
  // Ignored, so reseeding cannot disturb the scripted order.
  void seed(uint64_t) override {}

 private:
  std::deque<float> floats_;
};

struct SubtractCase {
  const char* name;
  int crowd;
  int value;
  // The value is cut to the crowd's size on contact: -8 against five balls becomes -5.
  int valueAfter;
  // True when the subtraction takes the whole crowd, so that nobody is left for the camera to
  // follow.
  bool stopFlags;
};

class GateSubtractTest : public ::testing::TestWithParam<SubtractCase> {};

TEST_P(GateSubtractTest, RemovesTailBallsOneByOne) {
  const SubtractCase c = GetParam();
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(c.value, false, true));
  std::vector<SceneObject*> balls = w.crowd(c.crowd, kOnPlatform, {0.0f, 3.0f, -1.0f});
  const Vec3 contactAt = balls[0]->position();
  // The number of balls that really go, taken from the cut value: -8 against five gives k = 5, not
  // 8.
  const int k = -c.valueAfter;

  // Small frames, so the 0.005 s between passes shows; the contact comes with the first step.
  constexpr double kDt = 0.002;
  // -1 marks a ball not yet seen hidden; only the first sighting is recorded, so later frames do
  // not overwrite the time.
  std::vector<double> hiddenAt(balls.size(), -1.0);
  bool flagSeen = false;
  // 200 frames of 0.002 s make 0.4 s, far longer than the five passes of 0.005 s that the largest
  // row needs.
  for (int f = 0; f < 200; ++f) {
    w.frame(kDt);
    for (size_t i = 0; i < balls.size(); ++i) {
      if (hiddenAt[i] < 0 && GameWorld::hidden(*balls[i])) {
        hiddenAt[i] = w.now();
        // Hidden balls stay in the list until the routine's last step.
        EXPECT_EQ(BallList::staticBallList->size(), balls.size());
      }
    }
    // Sampled in every frame, because the flag is raised and lowered again within the loop and
    // looking only at the end would miss it.
    flagSeen |= SpawnBallOnCollision::decreaseInProgress;
  }
  EXPECT_TRUE(flagSeen);
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
  EXPECT_EQ(g.gate->multiplier, c.valueAfter);
  EXPECT_EQ(w.takeShots(g.emitter), Strings{"subtract"});

  // The tail balls go first, one pass apart; the others stay untouched.
  for (int p = 0; p < k; ++p) {
    // Pass p takes the ball p places before the tail: with five balls, pass 0 hides index 4 and
    // pass 2 hides index 2.
    const size_t i = balls.size() - 1 - static_cast<size_t>(p);
    ASSERT_GE(hiddenAt[i], 0.0) << "ball " << i;
    // Hiding a ball does not deactivate its object, so hidden and inactive must not be treated as
    // the same state.
    EXPECT_TRUE(balls[i]->activeSelf());
    if (p > 0) {
      // Ball i + 1 went one pass earlier, so the difference is one wait. The wait can only end on
      // a frame, hence up to one frame of 0.002 s on top of the 0.005 s.
      const double gap = hiddenAt[i] - hiddenAt[i + 1];
      EXPECT_GE(gap, 0.005 - kWakeSlack);
      EXPECT_LT(gap, 0.005 + kDt + kWakeSlack);
    }
  }
  // For five balls and -3 this is 2; when the whole crowd goes it is 0 and the loop below has
  // nothing to check.
  const size_t left = balls.size() - static_cast<size_t>(k);
  ASSERT_EQ(BallList::staticBallList->size(), left);
  for (size_t i = 0; i < left; ++i) {
    EXPECT_EQ((*BallList::staticBallList)[i], balls[i]);
    EXPECT_TRUE(GameWorld::visible(*balls[i]));
  }

  // Splats stand 0.6 above the platform's surface.
  const float splatY = g.surface->position().y + 0.6f;
  ASSERT_EQ(w.splats.size(), static_cast<size_t>(k));
  for (SceneObject* s : w.splats) {
    EXPECT_FLOAT_EQ(s->position().y, splatY);
    // The engine's own random is in use here, so only the spread of 1.5 to each side can be
    // checked. Exact places are tested with ScriptedRandom.
    EXPECT_LE(std::fabs(s->position().x - contactAt.x), 1.5f);
    EXPECT_LE(std::fabs(s->position().z - contactAt.z), 1.5f);
  }
  EXPECT_EQ(CameraMove::stopFollow, c.stopFlags);
  EXPECT_EQ(BounceMovement::stopFollow, c.stopFlags);
}

INSTANTIATE_TEST_SUITE_P(Crowds, GateSubtractTest,
                         ::testing::Values(SubtractCase{"FewerThanTheCrowd", 5, -3, -3, false},
                                           SubtractCase{"ExactlyTheCrowd", 5, -5, -5, true},
                                           SubtractCase{"MoreThanTheCrowd", 5, -8, -5, true},
                                           SubtractCase{"MoreThanOneBall", 1, -3, -1, true}),
                         CaseName());

// A single physics frame runs just the first pass: the tail ball is hidden and the next one is
// not. The stop flags must already be up by then, not only when the last ball goes.
TEST(GateSubtract, WholeCrowdRaisesStopFlagsInTheFirstPass) {
  GameWorld w({.crowdHolder = true});
  w.gate(setup(-5, false, true));
  std::vector<SceneObject*> balls = w.crowd(5, kOnPlatform, {0.0f, 3.0f, -1.0f});
  w.physicsFrame();
  EXPECT_TRUE(GameWorld::hidden(*balls[4]));
  EXPECT_TRUE(GameWorld::visible(*balls[3]));
  EXPECT_TRUE(CameraMove::stopFollow);
  EXPECT_TRUE(BounceMovement::stopFollow);
}

TEST(GateSubtract, SplatsAroundTheContactPointAtTheSurfaceHeight) {
  GameWorld w({.crowdHolder = true});
  w.engine.setRandom(
      std::make_unique<ScriptedRandom>(std::deque<float>{-1.5f, 1.5f, 0.25f, -0.75f, 1.0f, -1.0f}));
  GateParts g = w.gate(setup(-3, false, true));
  std::vector<SceneObject*> balls = w.crowd(4, {0.3f, 0.9f, -0.4f}, {0.0f, 3.0f, -1.0f});
  w.physicsFrame();
  ASSERT_EQ(w.splats.size(), 1u);
  // Splats stand 0.6 above the platform's surface.
  const float low = g.surface->position().y + 0.6f;
  // The contact point is kept; the height is read again for every splat.
  balls[0]->setPosition({9.0f, 9.0f, 9.0f});
  // Raising the root lifts the surface too. The first splat already stands at the old height, so
  // only the two that follow use the new one.
  g.root->setPosition({0.0f, 1.0f, 0.0f});
  const float high = g.surface->position().y + 0.6f;
  w.frames(3);
  ASSERT_EQ(w.splats.size(), 3u);
  // Each splat draws x first, then z. From the contact at x 0.3 and z -0.4, the draws -1.5 and 1.5
  // give -1.2 and 1.1; 0.25 and -0.75 give 0.55 and -1.15; 1.0 and -1.0 give 1.3 and -1.4.
  const Vec3 expected[] = {{-1.2f, low, 1.1f}, {0.55f, high, -1.15f}, {1.3f, high, -1.4f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(w.splats[i]->position().x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(w.splats[i]->position().y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(w.splats[i]->position().z, expected[i].z) << i;
    EXPECT_EQ(w.splats[i]->rotation(), Quat::identity());
  }
}

TEST(GateSubtract, EmptyCrowdZeroesTheGate) {
  GameWorld w({.crowdHolder = true});
  GateParts g = w.gate(setup(-2, false, true));
  SceneObject& front = w.ball(kOnPlatform, tags::ball());
  w.physicsFrame();
  // The same cut to the crowd's size, here with no balls at all: -2 becomes 0, and no removal
  // starts.
  EXPECT_EQ(g.gate->multiplier, 0);
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
  EXPECT_EQ(w.takeShots(g.emitter), Strings{"subtract"});
  EXPECT_TRUE(w.splats.empty());

  // Landing again (after leaving the platform) does nothing at all.
  front.setPosition(kAbove);
  // This frame in the air ends the contact, so that the next one counts as a new landing.
  w.physicsFrame();
  front.setPosition(kOnPlatform);
  w.physicsFrame();
  EXPECT_EQ(g.gate->multiplier, 0);
  EXPECT_TRUE(w.takeShots(g.emitter).empty());
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
}

// Two subtractions at once that together take more than the crowd: the second finds the crowd
// shorter than the ball it would hide, skips that pass, and its removal empties the list.
TEST(GateSubtract, OverlappingSubtractionsStayInsideTheList) {
  GameWorld w({.crowdHolder = true});
  GateParts a = w.gate(setup(-3, false, true));
  GateSetup sb = setup(-4, false, true);
  sb.position = {10.0f, 0.0f, 0.0f};
  GateParts b = w.gate(sb);
  std::vector<SceneObject*> balls = w.crowd(5, kAbove);
  w.frame();
  // Both contacts come before any ball is removed, so each gate measures itself against all five
  // balls and keeps its full value, -3 and -4.
  a.gate->onContact(GameWorld::contactWith(*balls[0]));
  b.gate->onContact(GameWorld::contactWith(*balls[0]));
  EXPECT_TRUE(SpawnBallOnCollision::decreaseInProgress);
  w.frames(10);

  EXPECT_TRUE(BallList::staticBallList->empty());
  // One flag serves both routines, so this holds only once both have finished.
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
  // Neither gate alone takes all five balls, yet the flags must rise because the two together
  // empty the list.
  EXPECT_TRUE(CameraMove::stopFollow);
  EXPECT_TRUE(BounceMovement::stopFollow);
  // Balls 0 and 1 leave the list without ever being hidden: both gates work on the last three, and
  // the pass that would have gone further is skipped.
  EXPECT_TRUE(GameWorld::visible(*balls[0]));
  EXPECT_TRUE(GameWorld::visible(*balls[1]));
  for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(GameWorld::hidden(*balls[i]));
  EXPECT_EQ(w.splats.size(), 6u);  // three each; the skipped pass makes none
}

// ---- Finish ----

TEST(GateFinish, CountsEveryLandingCrowdBall) {
  GameWorld w({.crowdHolder = true});
  GateSetup s;
  s.finish = true;
  GateParts g = w.gate(s);
  // Both balls start in the air, so the first frame shows the counter at zero before anything
  // lands.
  SceneObject& front = w.ball(kAbove, tags::ball());
  SceneObject& follower = w.ball(kAbove + Vec3{1.0f, 0.0f, 0.0f});
  w.frame();
  EXPECT_EQ(g.counterText->text, "0");

  front.setPosition(kOnPlatform);
  w.physicsFrame();
  EXPECT_EQ(SceneManagement::totalScore, 1);
  EXPECT_EQ(w.takeShots(g.emitter), (Strings{"bounce", "bounce"}));  // neutral value, then finish
  EXPECT_TRUE(g.counter->activeSelf());
  EXPECT_EQ(g.counterText->text, "1");

  // Hidden by hand, so that a follower's landing would be caught if it showed the counter again.
  g.counter->setActive(false);
  follower.setPosition(kOnPlatform + Vec3{1.0f, 0.0f, 0.0f});
  w.physicsFrame();
  EXPECT_EQ(SceneManagement::totalScore, 2);
  EXPECT_EQ(w.takeShots(g.emitter), Strings{"bounce"});
  EXPECT_FALSE(g.counter->activeSelf());  // only the front ball shows the counter

  // The front ball bounces off and lands again: it counts again.
  front.setPosition(kAbove);
  w.physicsFrame();
  front.setPosition(kOnPlatform);
  w.physicsFrame();
  EXPECT_EQ(SceneManagement::totalScore, 3);
  // Each counted landing logs the new total as a line of its own.
  EXPECT_EQ(w.engine.log().lines(), (Strings{"1", "2", "3"}));
  EXPECT_EQ(g.counterText->text, "3");
}

TEST(GateFinish, CounterFollowsTheScoreEveryFrameEvenHidden) {
  GameWorld w({.crowdHolder = true});
  GateSetup s;
  s.finish = true;
  GateParts g = w.gate(s);
  GateParts plain = w.gate(setup(2, true, false));
  // A label handed to a gate that is not a finish; the gate must leave it alone although its
  // uiCountText is set.
  TextLabel& stray = plain.root->addComponent<TextLabel>();
  stray.text = "unchanged";
  plain.gate->uiCountText = &stray;
  w.frame();
  // Set directly, with no landing, so the new text can only come from the gate's own update in the
  // next frame.
  SceneManagement::totalScore = 42;
  w.frame();
  EXPECT_FALSE(g.counter->activeSelf());
  EXPECT_EQ(g.counterText->text, "42");
  EXPECT_EQ(stray.text, "unchanged");  // not a finish platform
}

// ---- Contacts that do nothing ----

TEST(GateContact, OtherTagsDoNothing) {
  GameWorld w({.crowdHolder = true});
  GateParts multiply = w.gate(setup(3, true, false));
  GateParts subtract = w.gate(setup(-2, false, true));
  GateSetup fs;
  fs.finish = true;
  GateParts finish = w.gate(fs);
  std::vector<SceneObject*> balls = w.crowd(3, kAbove);
  w.frame();
  // Drops whatever sound was queued during start-up, so the pending check below sees only what the
  // contacts cause.
  w.engine.audio().takeCommands();

  SceneObject& stranger = w.engine.scene().create("Stranger");
  for (const char* name : {"Untagged", "Platform", "Finish", "Lose", "ball"}) {
    stranger.setTag(Tag(name));
    for (GateParts* g : {&multiply, &subtract, &finish})
      g->gate->onContact(GameWorld::contactWith(stranger));
  }
  // A following ball on a gate that is not the finish.
  multiply.gate->onContact(GameWorld::contactWith(*balls[1]));
  subtract.gate->onContact(GameWorld::contactWith(*balls[1]));

  EXPECT_TRUE(w.engine.audio().pending().empty());
  EXPECT_EQ(BallList::staticBallList->size(), 3u);
  EXPECT_EQ(SceneManagement::totalScore, 0);
  // A subtraction shortens the list only in its last step, so the unchanged size alone would not
  // reveal one that had just begun; this flag would.
  EXPECT_FALSE(SpawnBallOnCollision::decreaseInProgress);
  EXPECT_EQ(subtract.gate->multiplier, -2);
  EXPECT_FALSE(finish.counter->activeSelf());
  EXPECT_TRUE(w.engine.log().lines().empty());
}

}  // namespace
}  // namespace crowdhop::crowd_test
