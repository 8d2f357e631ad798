// Physics through the engine: begin contacts and trigger entries told to both objects, switches
// and layers that suppress them, frozen bodies, resting and bouncing under gravity, and ballistic
// launches that land where the formula says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.hpp"
#include "support/cases.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;
using crowdhop::testing::quietConfig;

constexpr double kStep = static_cast<double>(Time::kFixedDeltaTime);

// Keeps every contact and trigger entry its object is told.
class Listener : public Component {
 public:
  void onContact(const Contact& c) override { contacts.push_back(c); }
  void onTriggerEnter(const Collider& c) override { triggers.push_back(&c); }
  std::vector<Contact> contacts;
  std::vector<const Collider*> triggers;
};

// A box of 4 x 0.5 x 4 with its top at y = 0.5, as the track's platforms are, and one ball.
class EnginePhysics : public ::testing::Test {
 protected:
  EnginePhysics() : engine_(quietConfig()) {
    box_ = &engine_.scene().create("Box");
    box_->setTag(Tag("Platform"));
    box_->setPosition({2.0f, 0.0f, 5.0f});
    BoxCollider& bc = engine_.physics().addBox(*box_, {4.0f, 0.5f, 4.0f});
    engine_.physics().setCenter(bc, {0.0f, 0.25f, 0.0f});
    boxListener_ = &box_->addComponent<Listener>();
    ball_ = &engine_.scene().create("Ball");
    ball_->setTag(Tag("Ball"));
    ball_->setPosition(kAway);
    engine_.physics().addSphere(*ball_, 0.5f);
    ballListener_ = &ball_->addComponent<Listener>();
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine_.runFrame({}, kStep);
  }

  static constexpr Vec3 kAway{2.0f, 3.0f, 5.0f};
  static constexpr Vec3 kOnTop{2.5f, 0.95f, 5.5f};  // 0.05 into the box

  Engine engine_;
  SceneObject* box_;
  SceneObject* ball_;
  Listener* boxListener_;
  Listener* ballListener_;
};

#ifndef NDEBUG
// The crowd's moves take sphere ids on trust in a release build; a debug or sanitizer build stops
// at a dead one instead of writing over another ball.
TEST_F(EnginePhysics, ACrowdMoveOfADeadSphereStopsADebugBuild) {
  const uint32_t dead = ball_->sphereCollider()->id + 1;
  uint32_t count = 0;
  EXPECT_DEATH(engine_.physics().placeSphere(dead, kAway), "live sphere");
  EXPECT_DEATH(engine_.physics().spherePositions(dead, count), "live sphere");
  EXPECT_DEATH(engine_.input().touch(0), "touchCount");
}
#endif

TEST_F(EnginePhysics, ATeleportedSphereBeginsOnceUntilItSeparates) {
  step();
  EXPECT_TRUE(ballListener_->contacts.empty());
  ball_->setPosition(kOnTop);
  step(5);
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
  ball_->setPosition(kAway);
  step();
  ball_->setPosition(kOnTop);
  step(3);
  EXPECT_EQ(ballListener_->contacts.size(), 2u);
  EXPECT_EQ(boxListener_->contacts.size(), 2u);
}

TEST_F(EnginePhysics, ShapesWithinTheContactOffsetTouch) {
  const float offset = engine_.physics().contactOffset();
  ASSERT_GT(offset, 0.0f);
  auto placeAbove = [&](float gap) { ball_->setPosition({2.0f, 1.0f + gap, 5.0f}); };
  placeAbove(offset * 0.9f);  // a hair above resting height, as a ballistic landing ends
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
  placeAbove(offset * 2.0f);
  step();
  placeAbove(0.0f);
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 2u);

  // Without an offset only the exact distance counts.
  engine_.physics().setContactOffset(0.0f);
  placeAbove(offset * 0.5f);
  step();
  placeAbove(0.0f);
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 3u);
}

TEST_F(EnginePhysics, BothObjectsAreToldWithTheOtherObjectItsTagAndPosition) {
  ball_->setPosition(kOnTop);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 1u);
  ASSERT_EQ(boxListener_->contacts.size(), 1u);
  const Contact& toBall = ballListener_->contacts[0];
  const Contact& toBox = boxListener_->contacts[0];
  EXPECT_EQ(toBall.other, box_);
  EXPECT_EQ(toBall.otherTag, Tag("Platform"));
  EXPECT_EQ(toBall.otherPosition, (Vec3{2.0f, 0.0f, 5.0f}));
  EXPECT_EQ(toBox.other, ball_);
  EXPECT_EQ(toBox.otherTag, Tag("Ball"));
  EXPECT_EQ(toBox.otherPosition, kOnTop);
  // The point lies on the box's top, under the ball; normals point towards the one told.
  EXPECT_NEAR(toBall.point.y, 0.5f, 1e-6f);
  EXPECT_NEAR(toBall.point.x, kOnTop.x, 1e-6f);
  EXPECT_NEAR(toBall.normal.y, 1.0f, 1e-6f);
  EXPECT_NEAR(toBox.normal.y, -1.0f, 1e-6f);
  EXPECT_TRUE(ballListener_->triggers.empty());
}

enum class Switch { SphereOff, BoxOff, SphereHidden, BoxHidden, LayersApart };
struct SwitchCase {
  const char* name;
  Switch what;
};

class EnginePhysicsSwitches : public EnginePhysics,
                              public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EnginePhysicsSwitches, GiveNoContactUntilSwitchedBack) {
  auto set = [&](bool on) {
    switch (GetParam().what) {
      case Switch::SphereOff:
        engine_.physics().setEnabled(*ball_->sphereCollider(), on);
        break;
      case Switch::BoxOff:
        engine_.physics().setEnabled(*box_->boxCollider(), on);
        break;
      case Switch::SphereHidden:
        ball_->setActive(on);
        break;
      case Switch::BoxHidden:
        box_->setActive(on);
        break;
      case Switch::LayersApart:
        engine_.physics().setLayer(*ball_->sphereCollider(), 8);
        engine_.physics().setLayerCollision(8, 0, on);
        break;
    }
  };
  set(false);
  ball_->setPosition(kOnTop);
  step(3);
  EXPECT_TRUE(ballListener_->contacts.empty());
  EXPECT_TRUE(boxListener_->contacts.empty());
  set(true);
  step(3);
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
  EXPECT_EQ(boxListener_->contacts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Switches, EnginePhysicsSwitches,
                         ::testing::Values(SwitchCase{"SphereOff", Switch::SphereOff},
                                           SwitchCase{"BoxOff", Switch::BoxOff},
                                           SwitchCase{"SphereHidden", Switch::SphereHidden},
                                           SwitchCase{"BoxHidden", Switch::BoxHidden},
                                           SwitchCase{"LayersApart", Switch::LayersApart}),
                         CaseName());

TEST_F(EnginePhysics, SwitchingOffWhileTouchingCountsAsSeparating) {
  ball_->setPosition(kOnTop);
  step();
  engine_.physics().setEnabled(*ball_->sphereCollider(), false);
  step();
  engine_.physics().setEnabled(*ball_->sphereCollider(), true);
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 2u);
}

struct TriggerCase {
  const char* name;
  bool boxIsTrigger;
  bool sphereIsTrigger;
};

class EnginePhysicsTrigger : public EnginePhysics,
                             public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(EnginePhysicsTrigger, EntryIsToldToBothWithTheOtherCollider) {
  engine_.physics().setTrigger(*box_->boxCollider(), GetParam().boxIsTrigger);
  engine_.physics().setTrigger(*ball_->sphereCollider(), GetParam().sphereIsTrigger);
  ball_->setPosition(kOnTop);
  step(3);
  EXPECT_TRUE(ballListener_->contacts.empty());
  EXPECT_TRUE(boxListener_->contacts.empty());
  ASSERT_EQ(ballListener_->triggers.size(), 1u);
  ASSERT_EQ(boxListener_->triggers.size(), 1u);
  EXPECT_EQ(ballListener_->triggers[0], box_->boxCollider());
  EXPECT_EQ(ballListener_->triggers[0]->tag(), Tag("Platform"));
  EXPECT_EQ(boxListener_->triggers[0], ball_->sphereCollider());
}

INSTANTIATE_TEST_SUITE_P(Which, EnginePhysicsTrigger,
                         ::testing::Values(TriggerCase{"BoxTrigger", true, false},
                                           TriggerCase{"SphereTrigger", false, true}),
                         CaseName());

TEST_F(EnginePhysics, TriggersDoNotStopBodies) {
  engine_.physics().setTrigger(*box_->boxCollider(), true);
  ball_->setPosition({2.0f, 1.5f, 5.0f});
  engine_.physics().addBody(*ball_);
  step(50);
  EXPECT_LT(ball_->position().y, -1.0f);
  EXPECT_EQ(ballListener_->triggers.size(), 1u);
}

TEST_F(EnginePhysics, SpheresTouchingEachOtherAreToldOncePerSide) {
  SceneObject& other = engine_.scene().create("Other");
  other.setPosition({kAway.x + 0.9f, kAway.y, kAway.z});
  engine_.physics().addSphere(other, 0.5f);
  Listener& otherListener = other.addComponent<Listener>();
  step(3);
  ASSERT_EQ(ballListener_->contacts.size(), 1u);
  ASSERT_EQ(otherListener.contacts.size(), 1u);
  EXPECT_EQ(ballListener_->contacts[0].other, &other);
  EXPECT_EQ(otherListener.contacts[0].other, ball_);
  EXPECT_NEAR(ballListener_->contacts[0].normal.x, -1.0f, 1e-6f);
  EXPECT_NEAR(otherListener.contacts[0].normal.x, 1.0f, 1e-6f);
}

// Which spheres can touch spheres is kept from step to step: a sphere that joins, leaves, is
// switched or changes layer between steps counts from the next step on.
TEST_F(EnginePhysics, SpheresThatJoinOrLeaveAPairingLayerCountFromTheNextStep) {
  SceneObject& other = engine_.scene().create("Other");
  other.setPosition({kAway.x + 0.9f, kAway.y, kAway.z});
  engine_.physics().addSphere(other, 0.5f);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 1u);
  // A newcomer touching the ball.
  SceneObject& late = engine_.scene().create("Late");
  late.setPosition({kAway.x - 0.9f, kAway.y, kAway.z});
  engine_.physics().addSphere(late, 0.5f);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 2u);
  EXPECT_EQ(ballListener_->contacts[1].other, &late);
  // It leaves for a layer that touches nothing, comes back, is destroyed; the first pair stays.
  engine_.physics().setLayerCollision(5, 0, false);
  engine_.physics().setLayer(*late.sphereCollider(), 5);
  step();
  engine_.physics().setLayer(*late.sphereCollider(), 0);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 3u);
  engine_.scene().destroy(late);
  engine_.physics().setEnabled(*other.sphereCollider(), false);
  step();
  engine_.physics().setEnabled(*other.sphereCollider(), true);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 4u);
  EXPECT_EQ(ballListener_->contacts[3].other, &other);
}

TEST_F(EnginePhysics, SpheresOnLayersThatDoNotCollideAreNotTold) {
  // Crowd balls sit on a layer that touches platforms but not other crowd balls or the leader.
  engine_.physics().setLayerCollision(8, 8, false);
  engine_.physics().setLayerCollision(8, 0, false);
  engine_.physics().setLayer(*ball_->sphereCollider(), 8);
  SceneObject& crowdBall = engine_.scene().create("CrowdBall");
  crowdBall.setPosition({kAway.x + 0.5f, kAway.y, kAway.z});
  engine_.physics().addSphere(crowdBall, 0.5f, 8);
  SceneObject& leader = engine_.scene().create("Leader");
  leader.setPosition({kAway.x - 0.5f, kAway.y, kAway.z});
  engine_.physics().addSphere(leader, 0.5f, 0);
  step(2);
  EXPECT_TRUE(ballListener_->contacts.empty());
  engine_.physics().setLayerCollision(8, 0, true);
  step();
  ASSERT_EQ(ballListener_->contacts.size(), 1u);
  EXPECT_EQ(ballListener_->contacts[0].other, &leader);
}

struct OrderCase {
  const char* name;
  bool leaderFirst;
};

class EnginePhysicsCrowdAndLeader : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EnginePhysicsCrowdAndLeader, CrowdBallsTouchTheLeaderButNotEachOther) {
  const bool leaderFirst = GetParam().leaderFirst;
  Engine engine(quietConfig());
  engine.physics().setLayerCollision(8, 8, false);
  std::vector<Listener*> crowd;
  Listener* leader = nullptr;
  auto addLeader = [&] {
    SceneObject& o = engine.scene().create("Leader");
    engine.physics().addSphere(o, 0.5f, 0);
    leader = &o.addComponent<Listener>();
  };
  if (leaderFirst) addLeader();
  for (int i = 0; i < 5; ++i) {
    SceneObject& o = engine.scene().create("CrowdBall");
    o.setPosition({0.2f * static_cast<float>(i), 0.0f, 0.0f});  // all within reach of the leader
    engine.physics().addSphere(o, 0.5f, 8);
    crowd.push_back(&o.addComponent<Listener>());
  }
  if (!leaderFirst) addLeader();
  engine.runFrame({}, kStep);
  engine.runFrame({}, kStep);
  EXPECT_EQ(leader->contacts.size(), 5u);
  for (Listener* c : crowd) {
    ASSERT_EQ(c->contacts.size(), 1u);
    EXPECT_EQ(c->contacts[0].other->name(), "Leader");
  }
}

INSTANTIATE_TEST_SUITE_P(Order, EnginePhysicsCrowdAndLeader,
                         ::testing::Values(OrderCase{"CrowdMadeFirst", false},
                                           OrderCase{"LeaderMadeFirst", true}),
                         CaseName());

struct ShapeCase {
  const char* name;
  Vec3 boxPosition;
  Quat boxRotation;
  Vec3 boxSize;
  Vec3 ballTouching;  // a ball centre that touches the box
  Vec3 ballApart;     // one that does not
};

class EnginePhysicsShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EnginePhysicsShapes, TouchIsDecidedByTheDistanceToTheBox) {
  const ShapeCase& tc = GetParam();
  Engine engine(quietConfig());
  // A platform far away keeps the broad phase's grid larger than the box under test.
  SceneObject& platform = engine.scene().create("Platform");
  platform.setPosition({0.0f, 0.0f, 60.0f});
  engine.physics().addBox(platform, {4.0f, 0.5f, 4.0f});
  SceneObject& box = engine.scene().create("Box");
  box.setPosition(tc.boxPosition);
  box.setRotation(tc.boxRotation);
  engine.physics().addBox(box, tc.boxSize);
  SceneObject& ball = engine.scene().create("Ball");
  engine.physics().addSphere(ball, 0.5f);
  Listener& l = ball.addComponent<Listener>();
  ball.setPosition(tc.ballApart);
  engine.runFrame({}, kStep);
  EXPECT_TRUE(l.contacts.empty());
  ball.setPosition(tc.ballTouching);
  engine.runFrame({}, kStep);
  ASSERT_EQ(l.contacts.size(), 1u);
  EXPECT_EQ(l.contacts[0].other, &box);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EnginePhysicsShapes,
    ::testing::Values(
        ShapeCase{"FromBelow", {0, 5, 0}, {}, {2, 2, 2}, {0.5f, 3.55f, 0}, {0.5f, 3.45f, 0}},
        ShapeCase{
            "TallWallSide", {-3, 5, 10}, {}, {1, 10, 1}, {-2.05f, 9.0f, 10}, {-1.95f, 9.0f, 10}},
        ShapeCase{"Corner", {5, 0, 5}, {}, {2, 2, 2}, {6.28f, 1.28f, 6.28f}, {6.3f, 1.3f, 6.3f}},
        // Turned 45 degrees about y: its corner reaches sqrt(2) from the centre along x.
        ShapeCase{"TurnedCorner",
                  {0, 0, 20},
                  Quat::axisAngle(Vec3::up(), 45.0f),
                  {2, 2, 2},
                  {1.85f, 0, 20},
                  {1.95f, 0, 20}},
        // Tipped 90 degrees about x: a flat 4 x 0.5 x 4 slab stands up as a wall along x.
        ShapeCase{"TippedSlab",
                  {0, 0, 30},
                  Quat::axisAngle(Vec3::right(), 90.0f),
                  {4, 0.5f, 4},
                  {0, 1.9f, 30.7f},
                  {0, 1.9f, 30.8f}}),
    CaseName());

TEST_F(EnginePhysics, ASphereUnderAScaledParentUsesItsWorldSize) {
  SceneObject& holder = engine_.scene().create("Holder");
  holder.setLocalScale({2.0f, 2.0f, 2.0f});
  holder.setPosition({2.0f, 0.0f, 5.0f});
  SceneObject& child = engine_.scene().create("Child", &holder);
  engine_.physics().addSphere(child, 0.5f);  // radius 1 in the world
  Listener& l = child.addComponent<Listener>();
  child.setPosition({2.0f, 1.45f, 5.0f});
  step();
  EXPECT_EQ(l.contacts.size(), 1u);
  EXPECT_EQ(l.contacts[0].other, box_);
}

TEST_F(EnginePhysics, BrokenPositionsTouchNothingAndBreakNothing) {
  SceneObject& broken = engine_.scene().create("BrokenBox");
  broken.setPosition({std::nanf(""), 0.0f, 0.0f});
  engine_.physics().addBox(broken, {1.0f, 1.0f, 1.0f});
  for (const Vec3 p : {Vec3{1e30f, 1.0f, 5.0f}, Vec3{2.0f, 1.0f, -1e30f},
                       Vec3{std::nanf(""), 0.9f, 5.0f}, Vec3{2.0f, std::nanf(""), 5.0f}}) {
    ball_->setPosition(p);
    step();
  }
  EXPECT_TRUE(ballListener_->contacts.empty());
  ball_->setPosition(kOnTop);
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
}

TEST_F(EnginePhysics, ABoxThatMovesIsFoundWhereItIsNow) {
  ball_->setPosition({30.0f, 0.9f, 5.0f});
  step();
  EXPECT_TRUE(ballListener_->contacts.empty());
  box_->setPosition({30.0f, 0.0f, 5.0f});
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
}

// The track's cells are kept while no box changes: every way a box can come to reach a resting
// ball must still be seen in the very next step.
// The shapes themselves are kept too, so a change high up the box's parents counts as well.
enum class BoxChange {
  Moved,
  Grown,
  ParentMoved,
  ParentScaled,
  Rotated,
  Added,
  ReEnabled,
  GrandparentMoved,
  ParentShown,
  Reparented,
  MovedThroughItsSphere
};
struct BoxChangeCase {
  const char* name;
  BoxChange change;
};

class EnginePhysicsBoxChange : public EnginePhysics,
                               public ::testing::WithParamInterface<BoxChangeCase> {};

TEST_P(EnginePhysicsBoxChange, IsSeenInTheNextStep) {
  // The box hangs under a holder, itself under an outer object, 6 units off to the side of the
  // resting ball.
  SceneObject& outer = engine_.scene().create("Outer");
  SceneObject& holder = engine_.scene().create("Holder");
  box_->setParent(&holder);
  holder.setParent(&outer);
  box_->setLocalPosition({-4.0f, 0.0f, 5.0f});
  const Vec3 rest{4.0f, 0.95f, 5.0f};
  ball_->setPosition(rest);
  const BoxChange change = GetParam().change;
  if (change == BoxChange::ReEnabled || change == BoxChange::ParentShown) {
    box_->setLocalPosition({4.0f, 0.0f, 5.0f});
    if (change == BoxChange::ReEnabled)
      engine_.physics().setEnabled(*box_->boxCollider(), false);
    else
      holder.setActive(false);
  }
  if (change == BoxChange::MovedThroughItsSphere) {
    // A sphere on a layer that pairs with nothing: it only carries the box along.
    engine_.physics().addSphere(*box_, 0.1f, 7);
    for (int layer = 0; layer < Physics::kLayers; ++layer)
      engine_.physics().setLayerCollision(7, layer, false);
  }
  step(3);
  ASSERT_TRUE(ballListener_->contacts.empty());
  switch (GetParam().change) {
    case BoxChange::Moved:
      box_->setLocalPosition({3.0f, 0.0f, 5.0f});
      break;
    case BoxChange::Grown:
      engine_.physics().addBox(*box_, {17.0f, 0.5f, 4.0f});
      break;
    case BoxChange::ParentMoved:
      holder.setPosition({7.0f, 0.0f, 0.0f});
      break;
    case BoxChange::ParentScaled:
      holder.setLocalScale({-1.0f, 1.0f, 1.0f});  // mirrors the box onto the ball's side
      break;
    case BoxChange::Rotated:
      holder.setRotation(Quat::axisAngle(Vec3::up(), 180.0f));
      box_->setLocalPosition({-4.0f, 0.0f, -5.0f});
      break;
    case BoxChange::Added: {
      SceneObject& other = engine_.scene().create("Other");
      other.setPosition({4.0f, 0.0f, 5.0f});
      engine_.physics().setCenter(engine_.physics().addBox(other, {4.0f, 0.5f, 4.0f}),
                                  {0.0f, 0.25f, 0.0f});
      break;
    }
    case BoxChange::ReEnabled:
      engine_.physics().setEnabled(*box_->boxCollider(), true);
      break;
    case BoxChange::GrandparentMoved:
      outer.setPosition({7.0f, 0.0f, 0.0f});
      break;
    case BoxChange::ParentShown:
      holder.setActive(true);
      break;
    case BoxChange::Reparented: {
      SceneObject& shifted = engine_.scene().create("Shifted");
      shifted.setPosition({7.0f, 0.0f, 0.0f});
      box_->setParent(&shifted);  // keeps its local place, so it now lies under the ball
      break;
    }
    case BoxChange::MovedThroughItsSphere:
      engine_.physics().placeSphere(box_->sphereCollider()->id, {3.0f, 0.0f, 5.0f});
      break;
  }
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EnginePhysicsBoxChange,
    ::testing::Values(BoxChangeCase{"Moved", BoxChange::Moved},
                      BoxChangeCase{"Grown", BoxChange::Grown},
                      BoxChangeCase{"ParentMoved", BoxChange::ParentMoved},
                      BoxChangeCase{"ParentScaled", BoxChange::ParentScaled},
                      BoxChangeCase{"Rotated", BoxChange::Rotated},
                      BoxChangeCase{"Added", BoxChange::Added},
                      BoxChangeCase{"ReEnabled", BoxChange::ReEnabled},
                      BoxChangeCase{"GrandparentMoved", BoxChange::GrandparentMoved},
                      BoxChangeCase{"ParentShown", BoxChange::ParentShown},
                      BoxChangeCase{"Reparented", BoxChange::Reparented},
                      BoxChangeCase{"MovedThroughItsSphere", BoxChange::MovedThroughItsSphere}),
    CaseName());

// A sphere's size, place and offset are kept beside the other spheres' for the step: every way
// of changing them must be seen in the next step.
enum class SphereChange { Scaled, Regrown, Offset, Parented, PlacedByIndex };
struct SphereChangeCase {
  const char* name;
  SphereChange change;
};

class EnginePhysicsSphereChange : public EnginePhysics,
                                  public ::testing::WithParamInterface<SphereChangeCase> {};

TEST_P(EnginePhysicsSphereChange, IsSeenInTheNextStep) {
  ball_->setPosition({6.0f, 0.95f, 5.0f});  // 2 units beside the box's edge
  step(3);
  ASSERT_TRUE(ballListener_->contacts.empty());
  Physics& physics = engine_.physics();
  SceneObject& holder = engine_.scene().create("Holder");
  holder.setPosition({-2.0f, 0.0f, 0.0f});
  switch (GetParam().change) {
    case SphereChange::Scaled:
      ball_->setLocalScale({5.0f, 5.0f, 5.0f});
      break;
    case SphereChange::Regrown:
      physics.addSphere(*ball_, 2.5f);
      break;
    case SphereChange::Offset:
      physics.setCenter(*ball_->sphereCollider(), {-2.0f, 0.0f, 0.0f});
      break;
    case SphereChange::Parented:
      ball_->setParent(&holder);  // keeps its local place, so it lands 2 units to the left
      break;
    case SphereChange::PlacedByIndex:
      physics.placeSphere(ball_->sphereCollider()->id, {4.0f, 0.95f, 5.0f});
      EXPECT_EQ(ball_->position(), (Vec3{4.0f, 0.95f, 5.0f}));
      break;
  }
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Changes, EnginePhysicsSphereChange,
                         ::testing::Values(SphereChangeCase{"Scaled", SphereChange::Scaled},
                                           SphereChangeCase{"Regrown", SphereChange::Regrown},
                                           SphereChangeCase{"Offset", SphereChange::Offset},
                                           SphereChangeCase{"Parented", SphereChange::Parented},
                                           SphereChangeCase{"PlacedByIndex",
                                                            SphereChange::PlacedByIndex}),
                         CaseName());

// A crowd of like balls is stepped without reading each ball's record; a ball unlike the others
// beside it in the same block must still be stepped as what it is, however long the crowd around
// it has been the same.
enum class OddBall { Bigger, OtherLayer, Trigger, Offset };
struct OddBallCase {
  const char* name;
  OddBall odd;
  Vec3 placedAt;
  size_t contacts, triggers;
};

class EnginePhysicsOddBall : public EnginePhysics,
                             public ::testing::WithParamInterface<OddBallCase> {};

TEST_P(EnginePhysicsOddBall, IsSteppedAsItIs) {
  Physics& physics = engine_.physics();
  // The balls on a layer of their own that passes through itself, as the crowd's does.
  constexpr int kBalls = 1;
  physics.setLayerCollision(kBalls, kBalls, false);
  physics.setLayer(*ball_->sphereCollider(), kBalls);
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = engine_.scene().create("Ball");
    o.setPosition({static_cast<float>(i), 40.0f, 0.0f});
    physics.addSphere(o, 0.5f, kBalls);
  }
  SceneObject& odd = engine_.scene().create("Odd");
  odd.setPosition({30.0f, 40.0f, 0.0f});
  SphereCollider& sphere = physics.addSphere(odd, 0.5f, kBalls);
  Listener& told = odd.addComponent<Listener>();
  step(3);
  switch (GetParam().odd) {
    case OddBall::Bigger:
      odd.setLocalScale({3.0f, 3.0f, 3.0f});
      break;
    case OddBall::OtherLayer:
      for (int other : {0, kBalls, 5}) physics.setLayerCollision(5, other, false);
      physics.setLayer(sphere, 5);
      break;
    case OddBall::Trigger:
      physics.setTrigger(sphere, true);
      break;
    case OddBall::Offset:
      physics.setCenter(sphere, {0.0f, -1.4f, 0.0f});
      break;
  }
  step();
  odd.setPosition(GetParam().placedAt);
  step(2);
  EXPECT_EQ(told.contacts.size(), GetParam().contacts);
  EXPECT_EQ(told.triggers.size(), GetParam().triggers);
}

// Each is placed where a ball like the others would do the opposite.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EnginePhysicsOddBall,
    ::testing::Values(OddBallCase{"Bigger", OddBall::Bigger, {3.5f, 1.9f, 6.5f}, 1, 0},
                      OddBallCase{"OtherLayer", OddBall::OtherLayer, {2.5f, 0.95f, 5.5f}, 0, 0},
                      OddBallCase{"Trigger", OddBall::Trigger, {2.5f, 0.95f, 5.5f}, 0, 1},
                      OddBallCase{"Offset", OddBall::Offset, {3.5f, 2.35f, 6.5f}, 1, 0}),
    CaseName());

// A crowd made in a row is moved run by run of its spheres' positions: every ball, on either
// side of where one run ends and the next begins, is where it was written, and the one written
// onto the box touches it.
TEST_F(EnginePhysics, ACrowdMovedRunByRunIsWhereItWasWritten) {
  Physics& physics = engine_.physics();
  std::vector<SceneObject*> crowd;
  for (int i = 0; i < 2500; ++i) {
    SceneObject& o = engine_.scene().create("Ball");
    o.setPosition(kAway);
    physics.addSphere(o, 0.5f);
    crowd.push_back(&o);
  }
  Listener& onBox = crowd.back()->addComponent<Listener>();
  const uint32_t first = crowd.front()->sphereCollider()->id;
  auto placeOf = [](size_t i) { return Vec3{static_cast<float>(i), 40.0f, 0.0f}; };
  std::vector<uint32_t> runs;
  for (size_t i = 0; i < crowd.size();) {
    uint32_t n = 0;
    Vec3* run = physics.spherePositions(first + static_cast<uint32_t>(i), n);
    ASSERT_GE(n, 1u);
    runs.push_back(n);
    for (uint32_t j = 0; j < n && i < crowd.size(); ++j, ++i)
      run[j] = i + 1 == crowd.size() ? kOnTop : placeOf(i);
  }
  EXPECT_GE(runs.size(), 3u);  // the crowd spans more than two runs
  for (size_t i = 0; i + 1 < crowd.size(); ++i) ASSERT_EQ(crowd[i]->position(), placeOf(i)) << i;
  step();
  EXPECT_EQ(onBox.contacts.size(), 1u);
}

// A crowd's ball in the air over the track is passed over by its height and size: a ball that
// grows above the box must touch it once it reaches down to it.
TEST_F(EnginePhysics, ABallGrowingAboveTheBoxTouchesItOnceItReachesIt) {
  Physics& physics = engine_.physics();
  physics.setEnabled(*ball_->sphereCollider(), false);
  physics.setLayerCollision(3, 3, false);  // a crowd's layer: its balls touch no spheres
  for (const bool byScale : {true, false}) {
    SCOPED_TRACE(byScale ? "scaled" : "sphere made again");
    SceneObject& ball = engine_.scene().create("Growing");
    ball.setPosition({2.0f, 2.0f, 5.0f});  // its bottom 1 above the box's top
    physics.addSphere(ball, 0.5f, 3);
    auto& told = ball.addComponent<Listener>();
    step(3);
    ASSERT_TRUE(told.contacts.empty());
    if (byScale)
      ball.setLocalScale({4.0f, 4.0f, 4.0f});
    else
      physics.addSphere(ball, 2.0f, 3);
    step();
    EXPECT_EQ(told.contacts.size(), 1u);
    engine_.scene().destroy(ball);
    step();
  }
}

// A sphere at rest is passed over while nothing around it changes; every change of the world
// that could make it begin a contact must still be seen.
enum class AroundRest { BoxOffAndOn, LayersApartAndBack, BoxAddedUnderIt, SphereOffAndOn };
struct AroundRestCase {
  const char* name;
  AroundRest change;
  size_t contactsAfter;
};

class EnginePhysicsAtRest : public EnginePhysics,
                            public ::testing::WithParamInterface<AroundRestCase> {};

TEST_P(EnginePhysicsAtRest, ASphereAtRestSeesTheWorldChange) {
  Physics& physics = engine_.physics();
  // A crowd's layer: it touches boxes but no spheres, so its spheres are passed over at rest.
  physics.setLayerCollision(8, 8, false);
  physics.setLayer(*ball_->sphereCollider(), 8);
  ball_->setPosition(kOnTop);
  step(3);
  ASSERT_EQ(ballListener_->contacts.size(), 1u);
  switch (GetParam().change) {
    case AroundRest::BoxOffAndOn:
      physics.setEnabled(*box_->boxCollider(), false);
      step();
      physics.setEnabled(*box_->boxCollider(), true);
      break;
    case AroundRest::LayersApartAndBack:
      physics.setLayerCollision(8, 0, false);
      step();
      physics.setLayerCollision(8, 0, true);
      break;
    case AroundRest::BoxAddedUnderIt: {
      SceneObject& other = engine_.scene().create("Other");
      other.setPosition({2.5f, 0.0f, 5.5f});
      physics.addBox(other, {1.0f, 1.0f, 1.0f});
      break;
    }
    case AroundRest::SphereOffAndOn:
      physics.setEnabled(*ball_->sphereCollider(), false);
      step();
      physics.setEnabled(*ball_->sphereCollider(), true);
      break;
  }
  step(3);
  EXPECT_EQ(ballListener_->contacts.size(), GetParam().contactsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EnginePhysicsAtRest,
    ::testing::Values(AroundRestCase{"BoxOffAndOn", AroundRest::BoxOffAndOn, 2},
                      AroundRestCase{"LayersApartAndBack", AroundRest::LayersApartAndBack, 2},
                      AroundRestCase{"BoxAddedUnderIt", AroundRest::BoxAddedUnderIt, 2},
                      AroundRestCase{"SphereOffAndOn", AroundRest::SphereOffAndOn, 2}),
    CaseName());

TEST_F(EnginePhysics, AnObjectKeepsItsPlaceWhenItsSphereIsRemovedAndAddedAgain) {
  ball_->setPosition(kOnTop);
  engine_.physics().removeParts(*ball_);
  EXPECT_EQ(ball_->position(), kOnTop);
  ball_->setPosition(kAway);
  step();
  engine_.physics().addSphere(*ball_, 0.5f);
  EXPECT_EQ(ball_->position(), kAway);
  ball_->setPosition(kOnTop);
  step();
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
}

TEST_F(EnginePhysics, FreezeAllHoldsABodyStillUntilReleased) {
  ball_->setPosition({0.0f, 10.0f, 0.0f});
  RigidBody& body = engine_.physics().addBody(*ball_);
  body.velocity = {1.0f, 2.0f, 3.0f};
  body.freezeAll = true;
  step(20);
  EXPECT_EQ(ball_->position(), (Vec3{0.0f, 10.0f, 0.0f}));
  body.freezeAll = false;
  step(5);
  EXPECT_LT(ball_->position().y, 10.0f);
}

TEST_F(EnginePhysics, BodiesWithoutGravityMoveInAStraightLine) {
  ball_->setPosition({0.0f, 10.0f, 0.0f});
  RigidBody& body = engine_.physics().addBody(*ball_);
  body.useGravity = false;
  body.velocity = {1.0f, 0.0f, -2.0f};
  step(50);
  EXPECT_NEAR(ball_->position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(ball_->position().y, 10.0f, 1e-6f);
  EXPECT_NEAR(ball_->position().z, -2.0f, 1e-4f);
}

TEST_F(EnginePhysics, AFallingSphereComesToRestOnTheBox) {
  engine_.physics().setGravity({0.0f, -30.0f, 0.0f});
  ball_->setPosition({2.0f, 4.0f, 5.0f});
  RigidBody& body = engine_.physics().addBody(*ball_);
  step(150);
  EXPECT_NEAR(ball_->position().y, 1.0f, 0.02f);
  EXPECT_NEAR(ball_->position().x, 2.0f, 1e-6f);
  EXPECT_NEAR(body.velocity.y, 0.0f, 0.7f);  // at most one step of gravity
  EXPECT_EQ(ballListener_->contacts.size(), 1u);
  EXPECT_EQ(boxListener_->contacts.size(), 1u);
}

TEST_F(EnginePhysics, ABouncySphereBouncesBackUp) {
  engine_.physics().setGravity({0.0f, -30.0f, 0.0f});
  ball_->setPosition({2.0f, 4.0f, 5.0f});
  RigidBody& body = engine_.physics().addBody(*ball_);
  body.bounciness = 0.8f;
  float lowest = 10.0f, highestAfterBounce = 0.0f;
  bool bounced = false;
  for (int i = 0; i < 100; ++i) {
    step();
    const float y = ball_->position().y;
    lowest = std::min(lowest, y);
    if (!ballListener_->contacts.empty()) bounced = true;
    if (bounced && ballListener_->contacts.size() == 1)
      highestAfterBounce = std::max(highestAfterBounce, y);
  }
  EXPECT_GT(lowest, 0.9f);  // never sinks through the box
  // A drop of 3 that keeps 0.8 of its speed rises 0.64 x 3 = 1.92 again.
  EXPECT_NEAR(highestAfterBounce - 1.0f, 1.92f, 0.25f);
  EXPECT_GE(ballListener_->contacts.size(), 2u);
}

struct LaunchCase {
  const char* name;
  Vec3 from;
  Vec3 to;
  float seconds;  // a whole number of physics steps
  Vec3 gravity;
};

class EnginePhysicsLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(EnginePhysicsLaunch, LandsWhereTheBallisticFormulaSays) {
  const LaunchCase& tc = GetParam();
  Engine engine(quietConfig());
  engine.physics().setGravity(tc.gravity);
  SceneObject& ball = engine.scene().create("Ball");
  ball.setPosition(tc.from);
  engine.physics().addSphere(ball, 0.5f);
  RigidBody& body = engine.physics().addBody(ball);
  const float g = length(tc.gravity);
  body.velocity = (tc.to - tc.from) / tc.seconds + Vec3::up() * (g * tc.seconds * 0.5f);
  const int steps = static_cast<int>(std::lround(tc.seconds / Time::kFixedDeltaTime));
  Vec3 middle;
  for (int i = 0; i < steps; ++i) {
    engine.runFrame({}, kStep);
    if (i + 1 == steps / 2) middle = ball.position();
  }
  EXPECT_NEAR(ball.position().x, tc.to.x, 2e-3f);
  EXPECT_NEAR(ball.position().y, tc.to.y, 2e-3f);
  EXPECT_NEAR(ball.position().z, tc.to.z, 2e-3f);
  // Half-way it is g T^2 / 8 above the middle of the straight line.
  const Vec3 midLine = (tc.from + tc.to) * 0.5f;
  EXPECT_NEAR(middle.x, midLine.x, 2e-3f);
  EXPECT_NEAR(middle.y - midLine.y, g * tc.seconds * tc.seconds / 8.0f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, EnginePhysicsLaunch,
    ::testing::Values(
        LaunchCase{"StartToFirstRow", {0.0f, 1.0f, -6.55f}, {3.0f, 1.0f, 1.45f}, 0.6f, {0, -30, 0}},
        LaunchCase{"AcrossTheTrack", {3.0f, 1.0f, 1.45f}, {-4.5f, 1.0f, 9.45f}, 0.6f, {0, -30, 0}},
        LaunchCase{"UpAndFar", {0.0f, 1.0f, 0.0f}, {0.0f, 3.0f, 20.0f}, 1.0f, {0, -30, 0}},
        LaunchCase{"DownUnderEarthGravity",
                   {1.0f, 5.0f, 0.0f},
                   {-1.0f, 0.0f, 4.0f},
                   0.4f,
                   {0, -9.81f, 0}}),
    CaseName());

}  // namespace
}  // namespace crowdhop::engine
