// Tests of the target-hopping ball: its launch velocity, the hop sequence along its targets
// (any contact counts), short target lists, and a hop on the engine's physics.
#include "motion/ball.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_world.hpp"

namespace crowdhop::motion_test {
namespace {

using namespace testing;

// A hopping ball at `at` with a rigid body and the given targets.
Ball& hopper(GameWorld& w, Vec3 at, std::vector<SceneObject*> targets) {
  SceneObject& o = w.engine.scene().create("Hopper");
  o.setPosition(at);
  w.engine.physics().addSphere(o, 0.5f, 0);
  w.engine.physics().addBody(o).useGravity = false;  // only the velocity matters here
  auto& ball = o.addComponent<Ball>();
  ball.targets = std::move(targets);
  return ball;
}

SceneObject& target(GameWorld& w, Vec3 at, float scaleY = 1.0f) {
  SceneObject& t = w.engine.scene().create("Target");
  t.setPosition(at);
  t.setLocalScale({3.0f, scaleY, 3.0f});
  return t;
}

constexpr Vec3 kUntouched{7.0f, 7.0f, 7.0f};
const Contact kAnyContact{};

TEST(HoppingBall, VelocityReachesThePointInTheFlightTime) {
  GameWorld w({.gravity = {0.0f, -10.0f, 0.0f}});
  Ball& b = hopper(w, {0.0f, 0.0f, 0.0f}, {});
  w.settle();
  expectVec(b.Velocity({0.0f, 0.0f, 3.0f}, 0.3f), {0.0f, 1.5f, 10.0f});
}

TEST(HoppingBall, HopsToEachTargetAfterTheFirstThenStops) {
  GameWorld w({.gravity = {0.0f, -10.0f, 0.0f}});
  // Landing points take all three coordinates from the target, lifted by its local scale y.
  std::vector<SceneObject*> ts = {&target(w, {9.0f, 9.0f, 9.0f}), &target(w, {0.0f, 2.0f, 3.0f}),
                                  &target(w, {4.0f, 0.0f, 6.0f}, 0.5f)};
  Ball& b = hopper(w, {0.0f, 1.0f, 0.0f}, ts);
  engine::RigidBody& body = *b.object().rigidBody();
  w.settle();

  b.onContact(kAnyContact);
  EXPECT_EQ(b.nextTarget, 1);
  expectVec(body.velocity, {0.0f, 2.0f / 0.3f + 1.5f, 10.0f}, 1e-4f);
  b.onContact(kAnyContact);  // a second contact, no flight in between: straight on to entry 2
  EXPECT_EQ(b.nextTarget, 2);
  expectVec(body.velocity, {4.0f / 0.3f, -0.5f / 0.3f + 1.5f, 20.0f}, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    body.velocity = kUntouched;
    b.onContact(kAnyContact);
    EXPECT_EQ(b.nextTarget, 2);
    EXPECT_EQ(body.velocity, kUntouched);
  }
}

class ShortTargetsTest : public ::testing::TestWithParam<ShortListCase> {};

TEST_P(ShortTargetsTest, NeverLaunches) {
  GameWorld w;
  std::vector<SceneObject*> ts;
  for (size_t i = 0; i < GetParam().entries; ++i) ts.push_back(&target(w, {0.0f, 0.0f, 5.0f}));
  Ball& b = hopper(w, {0.0f, 1.0f, 0.0f}, ts);
  w.settle();
  b.object().rigidBody()->velocity = kUntouched;
  for (int i = 0; i < 3; ++i) b.onContact(kAnyContact);
  EXPECT_EQ(b.nextTarget, 0);
  EXPECT_EQ(b.object().rigidBody()->velocity, kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Lists, ShortTargetsTest, kShortLists, CaseName());

TEST(HoppingBall, LandsOnTheNextTargetAfterFifteenSteps) {
  GameWorld w;  // gravity (0, -30, 0)
  // Untagged boxes, platform-sized: any contact counts.
  std::vector<SceneObject*> ts;
  for (float z : {0.0f, 5.0f, 10.0f}) ts.push_back(&w.platform({0.0f, 0.0f, z}, tags::untagged()));
  ts[1]->setPosition({1.0f, 0.0f, 5.0f});
  SceneObject& o = w.engine.scene().create("Hopper");
  o.setPosition({0.0f, 1.0f, 0.0f});
  w.engine.physics().addSphere(o, scenes::DesignerValues{}.ballRadius, 0);
  w.engine.physics().addBody(o);
  o.addComponent<Ball>().targets = ts;
  ContactLog& log = w.contactLog(o);
  w.settle();
  for (int i = 0; i < 40; ++i) w.steps(1);
  ASSERT_GE(log.entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("contact " + std::to_string(i));
    EXPECT_EQ(log.entries[i].other, ts[i]);
    EXPECT_EQ(log.entries[i].step, 1 + 15 * static_cast<long long>(i));
    expectVec(log.entries[i].position, ts[i]->position() + Vec3::up(), 2e-3f);
  }
}

}  // namespace
}  // namespace crowdhop::motion_test
