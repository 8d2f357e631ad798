// What a frame draws, gathered from the engine without GL: world transforms of meshes,
// interpolation between physics steps, culling, blob shadows, labels, effects and screen order.
#include "frontend/core/frame_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine.hpp"

namespace crowdhop::frontend {
namespace {

using engine::MeshKind;
using engine::MeshRenderer;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

// Moves its object by a fixed step in every physics step.
class Mover : public engine::Component {
 public:
  Vec3 step;
  void onPhysicsStep() override { object().setPosition(object().position() + step); }
};

class FrameBuilderTest : public ::testing::Test {
 protected:
  // Builds a scene with a camera at the origin looking along +z, plus what `extra` adds.
  void build(std::function<void(engine::Scene&)> extra) {
    engine.scenes().addScene(0, "Test", [extra](engine::Scene& s) {
      SceneObject& cam = s.create("Camera");
      cam.addComponent<engine::Camera>();
      extra(s);
    });
    engine.start(0);
    engine.setPhysicsStepListener([this] { builder.snapshot(engine.scene()); });
    // A scene is drawn once its first-frame steps have run: a frame of no time runs them.
    engine.runFrame({}, 0.0);
  }
  static MeshRenderer& mesh(engine::Scene& s, const char* name, MeshKind kind, Vec3 at,
                            SceneObject* parent = nullptr) {
    SceneObject& o = s.create(name, parent);
    o.setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = kind;
    return r;
  }
  void frame(float alpha = 1.0f) { EXPECT_TRUE(builder.build(engine, alpha, 540, 960, scene)); }

  engine::Engine engine{[] {
    engine::EngineConfig c;
    c.quietLog = true;
    return c;
  }()};
  FrameBuilder builder;
  FrameScene scene;
};

TEST_F(FrameBuilderTest, MeshesTakeTheirWorldTransformAndHiddenOnesAreLeftOut) {
  build([](engine::Scene& s) {
    // A crowd ball as the game makes it: a root with a scaled "Body" child.
    SceneObject& ball = s.create("Ball");
    ball.setPosition({1.0f, 2.0f, 10.0f});
    SceneObject& body = s.create("Body", &ball);
    body.setLocalScale({2, 2, 2});
    auto& r = body.addComponent<MeshRenderer>();
    r.mesh = MeshKind::Sphere;
    r.sphereRadius = 0.25f;
    r.color = {0.25f, 0.5f, 1.0f, 1.0f};

    // A box turned a quarter about y and stretched along its own x.
    SceneObject& root = s.create("Turned");
    root.setPosition({0, 0, 20});
    root.setRotation(Quat::axisAngle(Vec3::up(), 90.0f));
    MeshRenderer& box = mesh(s, "Slab", MeshKind::Box, {0, 0, 20}, &root);
    box.object().setLocalPosition({1, 0, 0});
    box.object().setLocalScale({4, 0.5f, 1});

    mesh(s, "Off", MeshKind::Sphere, {0, 0, 12}).enabled = false;
    SceneObject& hidden = s.create("Hidden");
    mesh(s, "UnderHidden", MeshKind::Sphere, {0, 0, 12}, &hidden);
    hidden.setActive(false);
  });
  frame();
  ASSERT_EQ(scene.spheres.size(), 1u);
  const SphereInstance& b = scene.spheres[0];
  EXPECT_FLOAT_EQ(b.x, 1.0f);
  EXPECT_FLOAT_EQ(b.y, 2.0f);
  EXPECT_FLOAT_EQ(b.z, 10.0f);
  EXPECT_FLOAT_EQ(b.radius, 0.5f);
  EXPECT_EQ(b.color.r, 64);
  EXPECT_EQ(b.color.b, 255);

  ASSERT_EQ(scene.boxes.size(), 1u);
  const BoxInstance& x = scene.boxes[0];
  // The child's local +x offset turns into -z; its x axis (4 long) points along -z.
  EXPECT_NEAR(x.centre[0], 0.0f, 1e-5f);
  EXPECT_NEAR(x.centre[2], 19.0f, 1e-5f);
  EXPECT_NEAR(x.axisX[2], -4.0f, 1e-5f);
  EXPECT_NEAR(x.axisY[1], 0.5f, 1e-5f);
  EXPECT_NEAR(x.axisZ[0], 1.0f, 1e-5f);
}

TEST_F(FrameBuilderTest, DrawsBetweenTheLastTwoPhysicsSteps) {
  SceneObject* moving = nullptr;
  SceneObject* jumping = nullptr;
  build([&](engine::Scene& s) {
    moving = &mesh(s, "Moving", MeshKind::Sphere, {0, 0, 10}).object();
    moving->addComponent<Mover>().step = {1.0f, 0, 0};
    jumping = &mesh(s, "Jumping", MeshKind::Sphere, {0, 0, 20}).object();
    jumping->addComponent<Mover>().step = {5.0f, 0, 0};  // a teleport, not a motion
  });
  engine.runFrame({}, 0.02);  // one physics step: x goes 0 -> 1 and 0 -> 5
  frame(0.25f);
  ASSERT_EQ(scene.spheres.size(), 2u);
  EXPECT_FLOAT_EQ(scene.spheres[0].x, 0.25f);
  EXPECT_FLOAT_EQ(scene.spheres[1].x, 5.0f);
  frame(1.0f);
  EXPECT_FLOAT_EQ(scene.spheres[0].x, 1.0f);

  // Two steps in one frame: drawn between the last two, never from the older one.
  engine.runFrame({}, 0.04);
  frame(0.5f);
  EXPECT_FLOAT_EQ(scene.spheres[0].x, 2.5f);

  // A scene is not drawn in the frame that loads it, before its first-frame steps have run; then
  // everything is drawn where it is.
  engine.scenes().loadScene(0);
  engine.runFrame({}, 0.0);
  EXPECT_FALSE(builder.build(engine, 0.0f, 540, 960, scene));
  engine.runFrame({}, 0.0);
  frame(0.0f);
  ASSERT_EQ(scene.spheres.size(), 2u);
  EXPECT_FLOAT_EQ(scene.spheres[0].x, 0.0f);
}

TEST_F(FrameBuilderTest, CullsBallsOutsideTheViewAndPastTheFog) {
  build([](engine::Scene& s) {
    mesh(s, "Ahead", MeshKind::Sphere, {0, 0, 10});
    mesh(s, "Behind", MeshKind::Sphere, {0, 0, -5});
    mesh(s, "FarLeft", MeshKind::Sphere, {-40, 0, 10});
    // Just outside the left edge, but its radius reaches in.
    auto& edge = mesh(s, "Edge", MeshKind::Sphere, {-3.5f, 0, 10});
    edge.sphereRadius = 1.0f;
    mesh(s, "Fogged", MeshKind::Sphere, {0, 0, 300});
  });
  frame();
  EXPECT_EQ(scene.spheresSeen, 5u);
  ASSERT_EQ(scene.spheres.size(), 2u);
  EXPECT_FLOAT_EQ(scene.spheres[0].z, 10.0f);
  EXPECT_FLOAT_EQ(scene.spheres[1].x, -3.5f);
  EXPECT_TRUE(scene.camera.found);
}

// Boxes out of view are left out (behind the camera, past the fog's end), one reaching into
// view from behind is kept; the others come near to far by their nearest point, so the depth
// test rejects what the near ones hide: a long wall whose near end is closest comes before a
// small box nearer by its centre. A mirrored box is given an axis turned back, so its faces wind
// as every other box's do.
TEST_F(FrameBuilderTest, BoxesInViewComeNearToFarAndMirroredOnesWindAsTheOthers) {
  build([](engine::Scene& s) {
    mesh(s, "Far", MeshKind::Box, {0, 0, 40});
    mesh(s, "Wall", MeshKind::Box, {3, 0, 30}).object().setLocalScale({1, 1, 50});
    MeshRenderer& mirrored = mesh(s, "Mirrored", MeshKind::Box, {0, 0, 10});
    mirrored.object().setLocalScale({-2, 1, 1});
    mesh(s, "Behind", MeshKind::Box, {0, 0, -20});
    mesh(s, "PastTheFog", MeshKind::Box, {0, 0, 300});
    mesh(s, "Reaching", MeshKind::Box, {0, -2, -10}).object().setLocalScale({1, 1, 30});
  });
  frame();
  ASSERT_EQ(scene.boxes.size(), 4u);
  EXPECT_FLOAT_EQ(scene.boxes[0].centre[2], -10.0f);  // reaching to z = 5 from behind
  scene.boxes.erase(scene.boxes.begin());
  EXPECT_FLOAT_EQ(scene.boxes[0].centre[2], 30.0f);  // nearest point at z = 5
  EXPECT_FLOAT_EQ(scene.boxes[1].centre[2], 10.0f);
  EXPECT_FLOAT_EQ(scene.boxes[2].centre[2], 40.0f);
  for (const BoxInstance& b : scene.boxes) {
    const Vec3 x{b.axisX[0], b.axisX[1], b.axisX[2]}, y{b.axisY[0], b.axisY[1], b.axisY[2]},
        z{b.axisZ[0], b.axisZ[1], b.axisZ[2]};
    EXPECT_GT(engine::dot(engine::cross(x, y), z), 0.0f) << "box at z " << b.centre[2];
  }
  // The same box: two units across x.
  EXPECT_FLOAT_EQ(std::fabs(scene.boxes[1].axisX[0]), 2.0f);
}

TEST_F(FrameBuilderTest, BlobShadowsFallOnTheHighestFlatBoxUnderABall) {
  build([](engine::Scene& s) {
    // A platform: a base box and a thin surface box on it (top at y = 0.54).
    MeshRenderer& base = mesh(s, "Base", MeshKind::Box, {0, 0.21f, 10});
    base.object().setLocalScale({4, 0.42f, 4});
    MeshRenderer& surface = mesh(s, "Surface", MeshKind::Box, {0, 0.5f, 10});
    surface.object().setLocalScale({4, 0.08f, 4});
    // A tilted box never receives.
    MeshRenderer& tilted = mesh(s, "Tilted", MeshKind::Box, {3, 0, 25});
    tilted.object().setRotation(Quat::axisAngle(Vec3::right(), 30.0f));
    tilted.object().setLocalScale({4, 1, 4});
    mesh(s, "Resting", MeshKind::Sphere, {1, 1.04f, 10});
    mesh(s, "High", MeshKind::Sphere, {-1, 4.0f, 11});
    mesh(s, "TooHigh", MeshKind::Sphere, {-1, 7.2f, 11.9f});
    mesh(s, "OverTheGap", MeshKind::Sphere, {0, 1.0f, 13});
    mesh(s, "OverTilted", MeshKind::Sphere, {3, 3.0f, 25});
  });
  frame();
  ASSERT_EQ(scene.spheres.size(), 5u);  // all in view
  ASSERT_EQ(scene.shadows.size(), 2u);
  const ShadowInstance& rest = scene.shadows[0];
  EXPECT_FLOAT_EQ(rest.x, 1.0f);
  EXPECT_NEAR(rest.y, 0.54f, 1e-5f);
  EXPECT_FLOAT_EQ(rest.minX, -2.0f);
  EXPECT_FLOAT_EQ(rest.maxZ, 12.0f);
  const ShadowInstance& high = scene.shadows[1];
  EXPECT_FLOAT_EQ(high.z, 11.0f);
  // Higher balls cast fainter, wider shadows.
  EXPECT_LT(high.alpha, rest.alpha);
  EXPECT_GT(high.radius, rest.radius);
}

TEST_F(FrameBuilderTest, GathersLabelsEffectsAndScreenElementsInDrawingOrder) {
  engine::ParticleEffect* gate = nullptr;
  build([&](engine::Scene& s) {
    for (float z : {10.0f, 30.0f, 20.0f}) {
      SceneObject& o = s.create("Label");
      o.setPosition({0, 1, z});
      o.addComponent<engine::TextLabel>().text = "X 2";
    }
    MeshRenderer& surface = mesh(s, "Surface", MeshKind::Box, {0, 0, 10});
    surface.color = {0.3f, 0.85f, 0.45f, 1};
    SceneObject& fx = s.create("GateEffect", &surface.object());
    gate = &fx.addComponent<engine::ParticleEffect>();
    gate->look = "gate";

    auto element = [&](const char* name, int order, SceneObject* parent) -> SceneObject& {
      SceneObject& o = s.create(name, parent);
      o.addComponent<engine::ScreenElement>().order = order;
      return o;
    };
    element("Top", 13, nullptr);
    SceneObject& canvas = element("Canvas", 10, nullptr);
    SceneObject& text = element("Text", 1, nullptr);
    auto& label = text.addComponent<engine::TextLabel>();
    label.worldSpace = false;
    label.text = "LEVEL 1";
    element("Hidden", 11, &canvas);
    canvas.child(0)->setActive(false);
  });
  frame();
  ASSERT_EQ(scene.worldLabels.size(), 3u);
  EXPECT_FLOAT_EQ(scene.worldLabels[0].position.z, 30.0f);
  EXPECT_FLOAT_EQ(scene.worldLabels[2].position.z, 10.0f);
  EXPECT_NEAR(scene.worldLabels[2].depth, 10.0f, 1e-4f);

  EXPECT_TRUE(scene.effects.empty());  // not playing
  gate->play();
  frame();
  ASSERT_EQ(scene.effects.size(), 1u);
  EXPECT_FLOAT_EQ(scene.effects[0].tint.g, 0.85f);  // the colour of the surface it sits on
  const std::uint32_t firstSeed = scene.effects[0].seed;
  gate->play();
  frame();
  EXPECT_NE(scene.effects[0].seed, firstSeed);  // each play scatters differently

  ASSERT_EQ(scene.screen.size(), 3u);
  EXPECT_EQ(scene.screen[0].order, 1);
  ASSERT_NE(scene.screen[0].label, nullptr);
  EXPECT_EQ(scene.screen[0].label->text, "LEVEL 1");
  EXPECT_EQ(scene.screen[1].order, 10);
  EXPECT_EQ(scene.screen[2].order, 13);
  EXPECT_EQ(scene.screen[2].label, nullptr);
}

TEST_F(FrameBuilderTest, AHighlightedBallIsDrawnAgainOverTheOthers) {
  build([](engine::Scene& s) {
    mesh(s, "Front", MeshKind::Sphere, {0, 0, 9.6f});
    mesh(s, "Leader", MeshKind::Sphere, {0, 0, 10}).highlight = true;
    mesh(s, "Hidden", MeshKind::Sphere, {1, 0, 10}).highlight = true;
    s.find("Hidden")->setActive(false);
  });
  frame();
  ASSERT_EQ(scene.highlighted.size(), 1u);
  EXPECT_FLOAT_EQ(scene.highlighted[0].z, 10.0f);
  EXPECT_EQ(scene.spheres.size(), 2u);  // also drawn (and shadowed) with the others
}

// Instance colours round to the nearest byte, halves up, as std::lround does, over the whole
// range and right around every half step (where a shortcut such as adding 0.5 rounds wrongly).
TEST(Rgba8Test, ColourBytesRoundAsLround) {
  auto expected = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  auto check = [&](float v) {
    const Rgba8 c = toRgba8({v, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(c.r, expected(v)) << "for " << v;
  };
  for (int i = -1000; i <= 101000; ++i) check(static_cast<float>(i) / 100000.0f);
  for (int k = 0; k < 255; ++k) {
    const float half = (static_cast<float>(k) + 0.5f) / 255.0f;
    float v = half;
    for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0f);
    for (int step = 0; step < 9; ++step, v = std::nextafter(v, 1.0f)) check(v);
  }
}

}  // namespace
}  // namespace crowdhop::frontend
