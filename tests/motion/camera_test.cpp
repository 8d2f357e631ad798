// Tests of the follow camera (fixed height, stopping on a lost level, following on all axes) and
// of the aspect framing that moves an object along its own axes for the screen's shape.
#include <gtest/gtest.h>

#include <string>

#include "motion/adjust_ratio.hpp"
#include "motion/camera_move.hpp"
#include "support/game_world.hpp"

namespace crowdhop::motion_test {
namespace {

using namespace testing;
using testing::PrintTo;

using engine::Quat;

// ---- CameraMove ----

// The camera starts at (0, 5, -10) with the followed object at the origin: offset (0, 5, -10).
struct FollowCase {
  const char* name;
  bool followY;
  bool stopFollow;  // raised after the first frame
  Vec3 player;      // where the followed object then goes
  Vec3 camera;      // where the camera is afterwards
};

class CameraFollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(CameraFollowTest, PlacesTheCamera) {
  const FollowCase& c = GetParam();
  GameWorld w;
  SceneObject& player = w.engine.scene().create("Player");
  SceneObject& cam = w.engine.scene().create("Camera");
  cam.setPosition({0.0f, 5.0f, -10.0f});
  auto& follow = cam.addComponent<CameraMove>();
  follow.player = &player;
  follow.followY = c.followY;
  CameraMove::stopFollow = true;  // left over from an earlier attempt
  w.settle();
  EXPECT_FALSE(CameraMove::stopFollow);
  EXPECT_EQ(follow.offset, (Vec3{0.0f, 5.0f, -10.0f}));

  CameraMove::stopFollow = c.stopFollow;
  player.setPosition(c.player);
  w.settle();
  expectVec(cam.position(), c.camera);
  EXPECT_EQ(follow.offset, (Vec3{0.0f, 5.0f, -10.0f}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFollowTest,
    ::testing::Values(
        FollowCase{"FixedHeight", false, false, {3, 1.2f, 40}, {3, 5.72f, 30}},
        FollowCase{"FixedHeightWhileTheBallBounces", false, false, {3, 4, 40}, {3, 5.72f, 30}},
        // Stopped: where the first frame's follow left it.
        FollowCase{"StopKeepsTheLastPlace", false, true, {3, -8, 40}, {0, 5.72f, -10}},
        FollowCase{"FollowYAllAxes", true, false, {3, 1.2f, 40}, {3, 6.2f, 30}},
        FollowCase{"FollowYIgnoresStop", true, true, {3, -8, 40}, {3, -3, 30}}),
    CaseName());

TEST(CameraFollow, SeesThePlayerWhereThisFramesPhysicsLeftIt) {
  GameWorld w;
  BounceMovement& leader = w.leader({0.0f, 1.0f, 0.0f}, {}, false);
  leader.object().rigidBody()->velocity = {0.0f, 0.0f, 10.0f};
  SceneObject& cam = w.engine.scene().create("Camera");
  cam.setPosition({0.0f, 5.0f, -10.0f});
  cam.addComponent<CameraMove>().player = &leader.object();
  w.settle();
  w.steps(3);  // 0.6 units on; the offset's y is 4, taken with the ball at y 1
  expectVec(cam.position(), {0.0f, 4.72f, -9.4f});
}

// ---- AdjustRatio ----

struct FramingCase {
  const char* name;
  engine::Vec2 reference;
  int width, height;
  Vec3 zoom;
  Quat rotation;
  Vec3 offset;  // from where the object started
};

constexpr Vec3 kOrigin{1.0f, 2.0f, 3.0f};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, MovesAlongTheObjectsOwnAxes) {
  const FramingCase& c = GetParam();
  GameWorld w;
  SceneObject& o = w.engine.scene().create("Backdrop");
  o.setPosition(kOrigin);
  o.setRotation(c.rotation);
  auto& framing = o.addComponent<AdjustRatio>();
  EXPECT_EQ(framing.ZoomFactor, Vec3::one());
  framing.ReferenceResolution = c.reference;
  framing.ZoomFactor = c.zoom;
  framing.OriginPosition = {50.0f, 50.0f, 50.0f};  // scene value: replaced at the first frame
  InputFrame screen;
  screen.screenWidth = c.width;
  screen.screenHeight = c.height;
  w.settle(screen);
  EXPECT_EQ(framing.OriginPosition, kOrigin);
  expectVec(o.position(), kOrigin + c.offset);
  w.settle(screen);  // recomputed from the start point: nothing adds up
  expectVec(o.position(), kOrigin + c.offset);
}

const Quat kYaw90 = Quat::euler(0.0f, 90.0f, 0.0f);  // forward is +x, right is -z

INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    ::testing::Values(
        // r = 1.25, k = -0.25: one unit behind along forward.
        FramingCase{
            "TallerScreen", {1080, 1920}, 1080, 2400, {0, 0, 4}, Quat::identity(), {0, 0, -1}},
        FramingCase{"TallerScreenTurned", {1080, 1920}, 1080, 2400, {0, 0, 4}, kYaw90, {-1, 0, 0}},
        FramingCase{"TallerScreenEveryAxis",
                    {1080, 1920},
                    1080,
                    2400,
                    {1, 2, 4},
                    Quat::identity(),
                    {-0.25f, -0.5f, -1}},
        FramingCase{
            "TurnedEveryAxis", {1080, 1920}, 1080, 2400, {1, 2, 4}, kYaw90, {-1, -0.5f, 0.25f}},
        // k = 1 - 0.5625 = 0.4375: forwards, right and up.
        FramingCase{"WiderScreen",
                    {1080, 1920},
                    1080,
                    1080,
                    {1, 2, 4},
                    Quat::identity(),
                    {0.4375f, 0.875f, 1.75f}},
        FramingCase{
            "ReferenceShape", {1080, 1920}, 540, 960, {1, 2, 4}, Quat::identity(), {0, 0, 0}}),
    CaseName());

TEST(Framing, FollowsAChangeOfScreenShapeAtOnce) {
  GameWorld w;
  SceneObject& o = w.engine.scene().create("Backdrop");
  o.setPosition(kOrigin);
  auto& framing = o.addComponent<AdjustRatio>();
  framing.ReferenceResolution = {1080.0f, 1920.0f};
  framing.ZoomFactor = {0.0f, 0.0f, 4.0f};
  InputFrame screen;
  screen.screenWidth = 1080;
  screen.screenHeight = 2400;
  w.settle(screen);
  expectVec(o.position(), kOrigin + Vec3{0.0f, 0.0f, -1.0f});
  screen.screenHeight = 1920;
  w.settle(screen);
  EXPECT_EQ(o.position(), kOrigin);
}

struct StillFramingCase {
  const char* name;
  engine::Vec2 reference;
  int width, height;
};

class StillFramingTest : public ::testing::TestWithParam<StillFramingCase> {};

TEST_P(StillFramingTest, NeverMovesTheObject) {
  const StillFramingCase& c = GetParam();
  GameWorld w;
  SceneObject& o = w.engine.scene().create("Backdrop");
  o.setPosition(kOrigin);
  auto& framing = o.addComponent<AdjustRatio>();
  framing.ReferenceResolution = c.reference;
  framing.ZoomFactor = {1.0f, 2.0f, 4.0f};
  InputFrame screen;
  screen.screenWidth = c.width;
  screen.screenHeight = c.height;
  w.settle(screen);
  EXPECT_EQ(o.position(), kOrigin);
  // Moved by something else: left there, not even put back on its start point.
  o.setPosition({7.0f, 7.0f, 7.0f});
  w.settle(screen);
  EXPECT_EQ(o.position(), (Vec3{7.0f, 7.0f, 7.0f}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StillFramingTest,
    ::testing::Values(StillFramingCase{"NoReferenceWidth", {0, 1920}, 1080, 2400},
                      StillFramingCase{"NoReferenceHeight", {1080, 0}, 1080, 2400},
                      // A window with no area has no shape to frame for.
                      StillFramingCase{"NoScreenHeight", {1080, 1920}, 1080, 0},
                      StillFramingCase{"NoScreenWidth", {1080, 1920}, 0, 1920}),
    CaseName());

}  // namespace
}  // namespace crowdhop::motion_test
