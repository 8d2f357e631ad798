// Tests of the leader ball: its creation step, touch tracking and sideways steering, the launch
// velocity, bounces along the track (on the engine's own physics as well), the stop at the
// finish, and the difference between falling into a "Lose" volume and a game over declared
// elsewhere.
#include "motion/bounce_movement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/scene_management.hpp"
#include "motion/camera_move.hpp"
#include "support/game_world.hpp"

namespace crowdhop::motion_test {
namespace {

using namespace testing;
using testing::PrintTo;

// ---- Creation and frame refresh ----

TEST(LeaderCreation, ResetsItsStateAndInstallsItsOwnTrackList) {
  GameWorld w;
  // Both flags and the fields below are filled with values that differ from what the creation step
  // should leave, so each check after settle can only pass if that step really wrote the field.
  BounceMovement::stopFollow = true;
  BounceMovement::canMove = true;
  // This has to be read before settle, because the creation step replaces the shared list. Read
  // afterwards, it would be the leader's own list and the inequality check below would fail.
  const ObjectList previous = BounceMovement::platformStaticList;
  SceneObject& start = w.platform({0.0f, 0.0f, -6.55f});
  BounceMovement& b = w.leader({0.0f, 1.0f, -6.55f}, {&start});
  b.touchScreen = true;
  b.fall = true;
  b.nextTarget = 7;
  b.isHit = true;
  b._prevMousePosition = b.prevTouchPosCam = b.startTouchPos = {1.0f, 2.0f, 3.0f};
  // The first settle runs the leader's creation step, so anything set on the leader before it is
  // overwritten. Tests that need a particular state therefore set it after this call.
  w.settle();

  EXPECT_FALSE(b.touchScreen);
  EXPECT_FALSE(b.fall);
  EXPECT_FALSE(BounceMovement::stopFollow);
  EXPECT_FALSE(BounceMovement::canMove);
  EXPECT_EQ(b.nextTarget, 0);
  EXPECT_FALSE(b.isHit);
  EXPECT_EQ(b._prevMousePosition, Vec3::zero());
  EXPECT_EQ(b.prevTouchPosCam, Vec3::zero());
  EXPECT_EQ(b.startTouchPos, Vec3::zero());
  EXPECT_EQ(b.currentSceneIndex, 1);
  // The leader keeps a direct pointer to its object's body, and the other tests use it to read
  // velocity and freezeAll.
  EXPECT_EQ(b.ballRB, b.object().rigidBody());
  // The same list object, so whatever the track generator appends the leader sees.
  EXPECT_NE(BounceMovement::platformStaticList, previous);
  EXPECT_EQ(BounceMovement::platformStaticList, b.platformList);
  ASSERT_EQ(b.platformList->size(), 1u);
  EXPECT_EQ((*b.platformList)[0], &start);
}

// The leader does not hold on to the list it installed: each frame step copies the static pointer
// again, so code that swaps the whole list is followed from the next frame. The second settle is
// what performs that copy.
TEST(LeaderCreation, EveryFrameStepPointsItsListAtTheCurrentTrackList) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle();
  const ObjectList replacement = newList<SceneObject*>();
  BounceMovement::platformStaticList = replacement;
  w.settle();
  EXPECT_EQ(b.platformList, replacement);
}

// ---- Launch velocity ----

struct VelocityCase {
  const char* name;
  Vec3 gravity;
  Vec3 from;
  Vec3 to;
  // Flight time in seconds. It divides the displacement and also scales the upward share that
  // makes up for gravity.
  float reachTime;
  Vec3 expected;
};

class LeaderVelocityTest : public ::testing::TestWithParam<VelocityCase> {};

// The expected velocity is displacement / time, plus |gravity| * time / 2 along world up. For
// UpAndSideways that is x 1.2 / 0.6 = 2, y 1.2 / 0.6 + 30 * 0.6 / 2 = 11 and z 8 / 0.6 = 13.33. In
// Down the drop of 3 gives -5, and +9 from gravity turns it into an upward launch of 4.
TEST_P(LeaderVelocityTest, CarriesTheBallToThePointInTheFlightTime) {
  const VelocityCase& c = GetParam();
  GameWorld w({.gravity = c.gravity});
  BounceMovement& b = w.leader(c.from, {}, false);
  w.settle();
  expectVec(b.Velocity(c.to, c.reachTime), c.expected);
}

// The tilted vector (0, -6, -8) has length 10, so it must give the same result as (0, -10, 0).
// Using its y component alone would give 1.8 instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeaderVelocityTest,
    ::testing::Values(
        VelocityCase{"StraightAhead", {0, -10, 0}, {2, 1, 0}, {2, 1, 6}, 0.6f, {0, 3, 10}},
        // Only the size of the gravity vector counts: the arc always rises along world up.
        VelocityCase{
            "TiltedGravityOfTheSameSize", {0, -6, -8}, {2, 1, 0}, {2, 1, 6}, 0.6f, {0, 3, 10}},
        VelocityCase{
            "UpAndSideways", {0, -30, 0}, {0, 1, 0}, {1.2f, 2.2f, 8}, 0.6f, {2, 11, 13.333333f}},
        VelocityCase{"Down", {0, -30, 0}, {0, 1, 0}, {0, -2, 0}, 0.6f, {0, 4, 0}}),
    CaseName());

// ---- Touch tracking ----

struct Report {
  TouchPhase phase;
  float x, y;
  bool tracking;  // touchScreen afterwards
  Vec3 distance;  // afterwards
};

// The reports of one case are fed one per frame to the same leader, so each row's expectation
// depends on the rows before it.
struct TouchCase {
  const char* name;
  std::vector<Report> reports;
};

class TouchTrackingTest : public ::testing::TestWithParam<TouchCase> {};

// A Began starts tracking and stores the start point but leaves distance alone. While tracking,
// Moved and Stationary set distance to the current point minus the start point. Ended only clears
// tracking, and Canceled changes nothing.
TEST_P(TouchTrackingTest, FollowsTheStateTable) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle();
  // Counts the Began reports, because the leader writes one log line for each of them, including
  // one that arrives while a touch is already tracked.
  int began = 0;
  for (size_t i = 0; i < GetParam().reports.size(); ++i) {
    const Report& r = GetParam().reports[i];
    SCOPED_TRACE("report " + std::to_string(i));
    w.settle(touchFrame(r.phase, r.x, r.y));
    if (r.phase == TouchPhase::Began) ++began;
    EXPECT_EQ(b.touchScreen, r.tracking);
    EXPECT_EQ(b.distance, r.distance);
  }
  EXPECT_EQ(static_cast<int>(w.engine.log().lines().size()), began);
}

using P = TouchPhase;
// In DragThenLift the start is (500, 800), so a move to (600, 830) gives (100, 30) and a
// stationary report at 450 gives -50. The Ended report at 700 does not become 200, and the later
// move to 900 is ignored because tracking is off. In BeganWhileTrackingRestarts the last offset is
// 250 - 200 = 50, measured from the second start.
INSTANTIATE_TEST_SUITE_P(Cases, TouchTrackingTest,
                         ::testing::Values(TouchCase{"DragThenLift",
                                                     {{P::Began, 500, 800, true, {0, 0, 0}},
                                                      {P::Moved, 600, 830, true, {100, 30, 0}},
                                                      {P::Stationary, 450, 800, true, {-50, 0, 0}},
                                                      {P::Ended, 700, 800, false, {-50, 0, 0}},
                                                      {P::Moved, 900, 800, false, {-50, 0, 0}}}},
                                           // A touch that was already down when the leader was made
                                           // counts only once it begins.
                                           TouchCase{"IdleIgnoresAllButBegan",
                                                     {{P::Moved, 600, 800, false, {0, 0, 0}},
                                                      {P::Stationary, 600, 800, false, {0, 0, 0}},
                                                      {P::Canceled, 600, 800, false, {0, 0, 0}},
                                                      {P::Ended, 600, 800, false, {0, 0, 0}}}},
                                           TouchCase{"CanceledKeepsTracking",
                                                     {{P::Began, 500, 800, true, {0, 0, 0}},
                                                      {P::Moved, 600, 800, true, {100, 0, 0}},
                                                      {P::Canceled, 650, 800, true, {100, 0, 0}},
                                                      {P::Moved, 450, 800, true, {-50, 0, 0}}}},
                                           TouchCase{"NewTouchKeepsTheOldOffsetUntilItMoves",
                                                     {{P::Began, 500, 800, true, {0, 0, 0}},
                                                      {P::Moved, 600, 800, true, {100, 0, 0}},
                                                      {P::Ended, 600, 800, false, {100, 0, 0}},
                                                      {P::Began, 200, 300, true, {100, 0, 0}},
                                                      {P::Stationary, 200, 300, true, {0, 0, 0}}}},
                                           TouchCase{"BeganWhileTrackingRestarts",
                                                     {{P::Began, 500, 800, true, {0, 0, 0}},
                                                      {P::Moved, 600, 800, true, {100, 0, 0}},
                                                      {P::Began, 200, 800, true, {100, 0, 0}},
                                                      {P::Moved, 250, 800, true, {50, 0, 0}}}}),
                         CaseName());

// The first touch arrives in the very frame that creates the leader and is still logged, so the
// creation step comes before the touch handling of that frame. Log lines carry two decimals, and
// prevTouchPosition holds the start of the latest touch.
TEST(TouchTracking, LogsWhereEachTouchBegan) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle(touchFrame(TouchPhase::Began, 320.5f, 700.0f));
  w.settle(touchFrame(TouchPhase::Ended, 320.5f, 700.0f));
  w.settle(touchFrame(TouchPhase::Began, 10.0f, 20.25f));
  EXPECT_EQ(w.engine.log().lines(),
            (std::vector<std::string>{"(320.50, 700.00, 0.00)", "(10.00, 20.25, 0.00)"}));
  EXPECT_EQ(b.prevTouchPosition, (Vec3{10.0f, 20.25f, 0.0f}));
}

TEST(TouchTracking, OnlyTheFirstTouchCounts) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle();
  // The first entry is a Moved, which an idle leader ignores. The second entry is a Began that
  // would start tracking and write a log line if the leader looked past the first.
  InputFrame f = touchFrame(TouchPhase::Moved, 900.0f, 800.0f);
  f.touches.push_back(Touch{1, TouchPhase::Began, {100.0f, 100.0f}});
  w.settle(f);
  EXPECT_FALSE(b.touchScreen);
  EXPECT_TRUE(w.engine.log().lines().empty());
}

// ---- Sideways steering ----

// A touch that began at x = 540 and was dragged by `dragPx`, reported stationary from then on.
struct SteerCase {
  const char* name;
  float dragPx;
  // World x that the drag asks for, at 50 pixels per unit: 100 px gives 2 and -350 px gives -7.
  float target;
  // The distance to the target divided by 0.5, rounded up: 7 / 0.5 = 14, while 1.2 needs three
  // steps because the last one covers only 0.2.
  int stepsToReach;
};

class SteeringTest : public ::testing::TestWithParam<SteerCase> {};

// The exact comparison of the whole position also shows that steering leaves y at 3 and z at 7.
TEST_P(SteeringTest, MovesHalfAUnitPerStepAlongXOnly) {
  const SteerCase& c = GetParam();
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 3.0f, 7.0f}, {}, false);
  const InputFrame held = touchFrame(TouchPhase::Stationary, 540.0f + c.dragPx, 900.0f);
  w.settle(touchFrame(TouchPhase::Began, 540.0f, 900.0f));
  // The frame in which the touch begins leaves the offset at zero, so one more frame is needed to
  // store the drag before the first physics step. Without it, step 1 would still aim at x = 0 and
  // every expected value would come one step late.
  w.settle(held);
  const float dir = c.target > 0 ? 1.0f : -1.0f;
  // Two steps beyond the arrival check that the ball stays on the target without overshooting or
  // swinging back. PartStep reads 0.5, 1.0, 1.2, 1.2, 1.2.
  for (int i = 1; i <= c.stepsToReach + 2; ++i) {
    w.steps(1, held);
    const float expected = i >= c.stepsToReach ? c.target : dir * 0.5f * static_cast<float>(i);
    EXPECT_EQ(b.object().position(), (Vec3{expected, 3.0f, 7.0f})) << "after step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SteeringTest,
                         ::testing::Values(SteerCase{"HundredPixelsRight", 100.0f, 2.0f, 4},
                                           SteerCase{"ThreeHundredFiftyPixelsLeft", -350.0f, -7.0f,
                                                     14},
                                           SteerCase{"PartStep", 60.0f, 1.2f, 3}),
                         CaseName());

TEST(Steering, AimsAtTheOldOffsetInTheFrameATouchBegins) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle(touchFrame(TouchPhase::Began, 500.0f, 800.0f));
  w.settle(touchFrame(TouchPhase::Moved, 600.0f, 800.0f));  // offset 100 px: x = 2
  w.settle(touchFrame(TouchPhase::Ended, 600.0f, 800.0f));
  w.steps(2);
  EXPECT_EQ(b.object().position().x, 0.0f);  // not tracking: no steering

  // The physics steps of a frame run before its touch handling: the first two steps below
  // follow the new touch with the old offset, the next ones its own (none: back to x = 0).
  w.settle(touchFrame(TouchPhase::Began, 300.0f, 100.0f));
  // Both steps belong to one frame and run before it handles the Stationary report, so they still
  // aim at x = 2 and bring the ball from 0 to 1. The report then sets the offset to zero, and the
  // next step moves back to 0.5.
  w.steps(2, touchFrame(TouchPhase::Stationary, 300.0f, 100.0f));
  EXPECT_EQ(b.object().position().x, 1.0f);
  w.steps(1, touchFrame(TouchPhase::Stationary, 300.0f, 100.0f));
  EXPECT_EQ(b.object().position().x, 0.5f);
}

struct LiftCase {
  const char* name;
  TouchPhase last;
  float x;  // after four more steps with no touch on the screen
};

class LiftTest : public ::testing::TestWithParam<LiftCase> {};

// Both cases leave an offset of 100 px, which is x = 2, and four steps of 0.5 are just enough to
// get there. After Canceled the leader keeps steering although the later frames carry no touch at
// all, since an empty frame does not end tracking. After Ended it stays at 0.
TEST_P(LiftTest, OnlyAnEndedTouchStopsTheSteering) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle(touchFrame(TouchPhase::Began, 500.0f, 800.0f));
  w.settle(touchFrame(TouchPhase::Moved, 600.0f, 800.0f));
  w.settle(touchFrame(GetParam().last, 600.0f, 800.0f));
  w.steps(4);
  EXPECT_EQ(b.object().position().x, GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiftTest,
                         ::testing::Values(LiftCase{"Canceled", TouchPhase::Canceled, 2.0f},
                                           LiftCase{"Ended", TouchPhase::Ended, 0.0f}),
                         CaseName());

struct HaltCase {
  const char* name;
  bool victory;
  bool stopFollow;
  bool frozen;
};

class HaltTest : public ::testing::TestWithParam<HaltCase> {};

// The flags are raised after a drag has been stored, so a leader that was not halted would reach x
// = 2 in the four steps. The later touch must leave no trace either: the start point stays (500,
// 800), the offset stays 100 and the log keeps its single line.
TEST_P(HaltTest, NoTouchOrSteeringAndFrozenOnlyWhenStopped) {
  const HaltCase& c = GetParam();
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  w.settle(touchFrame(TouchPhase::Began, 500.0f, 800.0f));
  w.settle(touchFrame(TouchPhase::Moved, 600.0f, 800.0f));
  SceneManagement::toogleVictoryCanvas = c.victory;
  BounceMovement::stopFollow = c.stopFollow;
  w.settle(touchFrame(TouchPhase::Began, 100.0f, 100.0f));
  w.steps(4, touchFrame(TouchPhase::Moved, 0.0f, 100.0f));
  EXPECT_EQ(b.object().position().x, 0.0f);
  EXPECT_EQ(b.prevTouchPosition, (Vec3{500.0f, 800.0f, 0.0f}));
  EXPECT_EQ(b.distance, (Vec3{100.0f, 0.0f, 0.0f}));
  EXPECT_EQ(w.engine.log().lines().size(), 1u);
  // The victory flag alone blocks touch and steering but leaves the body free; the freeze comes
  // from stopFollow.
  EXPECT_EQ(b.ballRB->freezeAll, c.frozen);
}

INSTANTIATE_TEST_SUITE_P(Cases, HaltTest,
                         ::testing::Values(HaltCase{"Victory", true, false, false},
                                           HaltCase{"StopFollow", false, true, true},
                                           HaltCase{"Both", true, true, true}),
                         CaseName());

// ---- Bounces along the track ----

// A leader at (2, 1, 0) under gravity 10 with a track of `entries` platforms, the last one the
// finish. Contacts are told to it directly, without any flight in between.
class TrackContacts : public ::testing::Test {
 protected:
  GameWorld w{{.gravity = {0.0f, -10.0f, 0.0f}}};
  std::vector<SceneObject*> track;
  BounceMovement* leader = nullptr;
  SceneObject* finish = nullptr;

  // Call this once per test, since it appends to track, and with at most 5 entries, the number of
  // places. A single entry keeps the platform tag and leaves finish null; from two entries on, the
  // last one is the finish.
  void build(size_t entries) {
    const Vec3 places[] = {{0, 0, 0}, {0, 0, 6}, {0, 2, 12}, {0, 0, 3}, {0, 0, -6}};
    for (size_t i = 0; i < entries; ++i) {
      const bool last = i + 1 == entries && entries > 1;
      track.push_back(&w.platform(places[i], last ? tags::finish() : tags::platform()));
    }
    // A scale other than 1 makes the landing height tell whether the scale is used: entry 2 at y =
    // 2 gives 2.5, not 3.
    if (entries >= 3) track[2]->setLocalScale({1.0f, 0.5f, 1.0f});
    if (entries > 1) finish = track.back();
    leader = &w.leader({2.0f, 1.0f, 0.0f}, track, false);
    w.settle();
    // Set after settle, so that a later check for the same value shows that no contact wrote a
    // velocity.
    leader->ballRB->velocity = kUntouched;
  }

  // A "Platform" contact; which platform it is plays no part.
  void platformContact() {
    // One platform is made on first use and reused, so repeated calls report the same object. It
    // is not part of track, which shows that the next target comes from the leader's index and not
    // from what was touched.
    if (!touched) touched = &w.platform({0.0f, -20.0f, 0.0f});
    leader->onContact(GameWorld::contactWith(*touched));
  }

  SceneObject* touched = nullptr;

  static constexpr Vec3 kUntouched{7.0f, 7.0f, 7.0f};
};

// No physics step runs here, so the ball stays at (2, 1, 0) and all four launches start from
// there. With a flight time of 0.6 s, gravity adds 10 * 0.6 / 2 = 3 upward. Entry 2 at (0, 2, 12)
// with scale y 0.5 has its landing point at y 2.5, giving y 1.5 / 0.6 + 3 = 5.5 and z 12 / 0.6 =
// 20. The x speed is 0 because the ball keeps its own x.
TEST_F(TrackContacts, FiveEntriesLaunchTowardsOneToFourThenNothing) {
  build(5);
  // Landing points keep the ball's own x and sit the platform's local scale y above it.
  const Vec3 expected[] = {{0, 3, 10}, {0, 5.5f, 20}, {0, 3, 5}, {0, 3, -10}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("contact " + std::to_string(i + 1));
    platformContact();
    EXPECT_EQ(leader->nextTarget, i + 1);
    expectVec(leader->ballRB->velocity, expected[i], 1e-4f);
    EXPECT_FALSE(leader->isHit);
  }
  // Once the index stands on the last entry, further platform contacts change neither index nor
  // velocity, so the index cannot run past the end of the list.
  for (int i = 0; i < 3; ++i) {
    leader->ballRB->velocity = kUntouched;
    platformContact();
    EXPECT_EQ(leader->nextTarget, 4);
    EXPECT_EQ(leader->ballRB->velocity, kUntouched);
  }
  EXPECT_FALSE(BounceMovement::stopFollow);
  // The finish contact only raises the flag. Neither the velocity nor the freeze changes until the
  // next frame step sees it.
  leader->onContact(GameWorld::contactWith(*finish));
  EXPECT_TRUE(BounceMovement::stopFollow);
  EXPECT_FALSE(leader->ballRB->freezeAll);  // the freeze waits for the frame step
  EXPECT_EQ(leader->ballRB->velocity, kUntouched);
  w.settle();
  EXPECT_TRUE(leader->ballRB->freezeAll);
}

// The index moves once per contact, whether or not the ball has flown in between. The second
// contact replaces the launch towards entry 1 with one towards entry 2.
TEST_F(TrackContacts, TwoContactsInOneFlightSkipAPlatform) {
  build(5);
  platformContact();
  platformContact();
  EXPECT_EQ(leader->nextTarget, 2);
  expectVec(leader->ballRB->velocity, {0, 5.5f, 20}, 1e-4f);
}

TEST_F(TrackContacts, OtherTagsNeitherLaunchNorStop) {
  build(5);
  SceneObject& wall = w.platform({9.0f, 0.0f, 0.0f}, tags::untagged());
  leader->onContact(GameWorld::contactWith(wall));
  EXPECT_EQ(leader->nextTarget, 0);
  EXPECT_EQ(leader->ballRB->velocity, kUntouched);
  EXPECT_FALSE(BounceMovement::stopFollow);
}

// TrackContacts already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base and make the fixture
// ambiguous.
class ShortTrackTest : public TrackContacts, public ::testing::WithParamInterface<ShortListCase> {};

TEST_P(ShortTrackTest, NeverLaunches) {
  build(GetParam().entries);
  for (int i = 0; i < 3; ++i) platformContact();
  EXPECT_EQ(leader->nextTarget, 0);
  EXPECT_EQ(leader->ballRB->velocity, kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Lists, ShortTrackTest, kShortLists, CaseName());

// ---- The same on the engine's physics ----

TEST(LeaderPhysics, EachLaunchLandsOnTheNextPlatformAfterThirtySteps) {
  GameWorld w;  // gravity (0, -30, 0)
  std::vector<SceneObject*> track = {
      &w.platform({0.0f, 0.0f, -6.55f}), &w.platform({0.0f, 0.0f, 1.45f}),
      &w.platform({0.0f, 0.5f, 9.45f}), &w.platform({0.0f, -1.0f, 17.45f}),
      &w.platform({0.0f, 0.0f, 25.45f}, tags::finish())};
  BounceMovement& b = w.leader({0.0f, 1.0f, -6.55f}, {track[0]});
  ContactLog& log = w.contactLog(b.object());
  // This must come before the loop below: the creation step installs a new list holding only the
  // start platform, and platforms appended earlier would land in the list it replaces.
  w.settle();
  // The generator's part: the rest of the track goes into the list the leader installed.
  for (size_t i = 1; i < track.size(); ++i) BounceMovement::platformStaticList->push_back(track[i]);
  // The finish is reached at step 1 + 4 * 30 = 121, so 130 steps leave nine more in which a ball
  // that was not stopped would show extra contacts or movement. Stepping one per frame lets the
  // frame step freeze the body right after the finish contact.
  for (int i = 0; i < 130; ++i) w.steps(1);

  // Resting on the start platform, the first step's contact launches the ball; every arc then
  // takes 0.6 s, 30 steps, and meets the next platform with the ball's centre on the landing point.
  ASSERT_EQ(log.entries.size(), 5u);
  for (size_t i = 0; i < log.entries.size(); ++i) {
    SCOPED_TRACE("contact " + std::to_string(i));
    const ContactLog::Entry& e = log.entries[i];
    EXPECT_EQ(e.other, track[i]);
    // Expected contact steps are 1, 31, 61, 91 and 121. The differing platform heights do not
    // shift them, because the launch velocity is worked out for a fixed flight time.
    EXPECT_EQ(e.step, 1 + 30 * static_cast<long long>(i));
    const Vec3 p = track[i]->position();
    // The landing point is the platform's position plus its scale y of 1, so the platform at y =
    // 0.5 is met with the ball's centre at 1.5.
    expectVec(e.position, {0.0f, p.y + 1.0f, p.z}, 2e-3f);
  }
  // Four platform contacts advance the index to 4. The fifth contact is the finish, which stops
  // the ball without advancing it.
  EXPECT_EQ(b.nextTarget, 4);
  EXPECT_TRUE(BounceMovement::stopFollow);
  EXPECT_TRUE(b.ballRB->freezeAll);
  const Vec3 atFinish = b.object().position();
  w.steps(5);
  EXPECT_EQ(b.object().position(), atFinish);
}

// 50 px is one unit, covered in two steps of 0.5, after which the ball holds x = 1 for the rest of
// the flight. The settle calls run no physics step, so the landing still falls on step 31 and its
// z is unchanged.
TEST(LeaderPhysics, SteeringDuringTheFlightMovesTheLanding) {
  GameWorld w;
  std::vector<SceneObject*> track = {&w.platform({0.0f, 0.0f, -6.55f}),
                                     &w.platform({0.0f, 0.0f, 1.45f})};
  BounceMovement& b = w.leader({0.0f, 1.0f, -6.55f}, track);
  ContactLog& log = w.contactLog(b.object());
  w.settle();
  w.steps(1);  // the launch, straight ahead: no sideways speed at all
  EXPECT_EQ(b.ballRB->velocity.x, 0.0f);
  // A 50 px drag once in the air: the steering alone carries the ball one unit sideways.
  w.settle(touchFrame(TouchPhase::Began, 500.0f, 800.0f));
  w.settle(touchFrame(TouchPhase::Moved, 550.0f, 800.0f));
  for (int i = 0; i < 30; ++i) w.steps(1, touchFrame(TouchPhase::Stationary, 550.0f, 800.0f));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].step, 31);
  expectVec(log.entries[1].position, {1.0f, 1.0f, 1.45f}, 2e-3f);
}

TEST(LeaderPhysics, LandingOnTheSeamOfAPairSkipsARow) {
  GameWorld w;
  // Row 1 is a pair of platforms that meet at x = 0, where the ball comes down: both contacts
  // begin in the same step, and each one advances the index.
  std::vector<SceneObject*> track = {
      &w.platform({0.0f, 0.0f, -6.55f}), &w.platform({-2.0f, 0.0f, 1.45f}),
      &w.platform({0.0f, 0.0f, 9.45f}), &w.platform({0.0f, 0.0f, 17.45f})};
  // The partner is left out of track, so the row has one entry in the list but two objects to
  // touch.
  SceneObject& partner = w.platform({2.0f, 0.0f, 1.45f});
  BounceMovement& b = w.leader({0.0f, 1.0f, -6.55f}, track);
  ContactLog& log = w.contactLog(b.object());
  w.settle();
  // Exactly 31 steps end on the landing itself: one for the launch and 30 for the flight. The
  // checks below then see the state straight after the two contacts.
  for (int i = 0; i < 31; ++i) w.steps(1);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[1].step, 31);
  EXPECT_EQ(log.entries[2].step, 31);
  // Exactly one of the two contacts is the partner. The order in which the engine reports them is
  // left open.
  EXPECT_TRUE((log.entries[1].other == &partner) != (log.entries[2].other == &partner));
  // The launch sets the index to 1, then the two contacts of the landing take it to 2 and 3. The
  // velocity kept is that of the last call, from z = 1.45 to 17.45.
  EXPECT_EQ(b.nextTarget, 3);
  // Aimed at row 3, 16 units on: 16 / 0.6 along z.
  EXPECT_NEAR(b.ballRB->velocity.z, 16.0f / 0.6f, 1e-3f);
}

// ---- Falling and game over ----

struct ZoneCase {
  const char* name;
  const char* tag;
  bool falls;
};

class FallTest : public ::testing::TestWithParam<ZoneCase> {};

// The starting values are chosen so that every effect shows: the Player tag can be seen to change
// to untagged, and the victory canvas starts on so that a loss can be seen to switch it off. With
// another tag on the volume, all of these must stay as they were.
TEST_P(FallTest, ALoseVolumeEndsTheGameButTheBallKeepsFalling) {
  const ZoneCase& c = GetParam();
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 3.0f, 0.0f});
  b.object().setTag(Tag("Player"));
  SceneObject& zone = w.engine.scene().create("Zone");
  zone.setTag(Tag(c.tag));
  zone.setPosition({0.0f, -5.0f, 0.0f});
  w.engine.physics().setTrigger(w.engine.physics().addBox(zone, {20.0f, 4.0f, 20.0f}), true);
  w.settle();
  SceneManagement::toogleVictoryCanvas = true;

  int step = 0;
  // The limit ends the case in which fall stays false. Sixty steps are 1.2 s, a drop of about 30 *
  // 1.2 * 1.2 / 2 = 21.6 units from y = 3, which carries the ball right through the zone around y
  // = -5.
  while (!b.fall && step < 60) {
    w.steps(1);
    ++step;
  }
  EXPECT_EQ(b.fall, c.falls);
  EXPECT_EQ(CameraMove::stopFollow, c.falls);
  EXPECT_EQ(SceneManagement::toogleGameOverCanvas, c.falls);
  EXPECT_EQ(SceneManagement::toogleVictoryCanvas, !c.falls);
  EXPECT_EQ(BounceMovement::stopFollow, c.falls);
  EXPECT_EQ(b.object().tag() == tags::untagged(), c.falls);
  if (!c.falls) return;
  // Still inside the volume, falling through it: never frozen, never entered twice.
  const float y = b.object().position().y;
  // stopFollow and the game over canvas are both on by now, which would freeze the ball after a
  // game over declared elsewhere. After a fall the body must stay free, so its height keeps
  // dropping.
  w.steps(3);
  EXPECT_FALSE(b.ballRB->freezeAll);
  EXPECT_LT(b.object().position().y, y);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallTest,
                         ::testing::Values(ZoneCase{"Lose", "Lose", true},
                                           ZoneCase{"OtherTrigger", "Platform", false}),
                         CaseName());

// Here only the canvas flag is raised from outside, and a single frame step has to react with the
// new tag, stopFollow and the freeze. Unlike a fall into a Lose volume, it leaves the camera's own
// stopFollow off.
TEST(GameOver, DeclaredElsewhereRetagsStopsAndFreezes) {
  GameWorld w;
  BounceMovement& b = w.leader({0.0f, 3.0f, 0.0f});
  b.object().setTag(tags::platform());
  w.settle();
  // Two steps give the ball some downward speed first, so the unchanged position at the end shows
  // that the freeze holds a moving body.
  w.steps(2);
  SceneManagement::toogleGameOverCanvas = true;
  w.settle();
  EXPECT_EQ(b.object().tag(), tags::untagged());
  EXPECT_TRUE(BounceMovement::stopFollow);
  EXPECT_TRUE(b.ballRB->freezeAll);
  EXPECT_FALSE(CameraMove::stopFollow);
  const Vec3 p = b.object().position();
  w.steps(5);
  EXPECT_EQ(b.object().position(), p);
}

}  // namespace
}  // namespace crowdhop::motion_test
