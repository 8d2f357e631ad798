// A small world for the ball-motion tests: a fresh engine with the game's class construction,
// gravity and collision layers, platforms with the game's collider (scenes/templates.hpp), a leader
// with a rigid body and BounceMovement, and crowd balls (sphere on layer 8, SavePos, child 0) put
// straight into the crowd list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/helpers.hpp"
#include "common/lists.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/visuals.hpp"
#include "flow/scene_management.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/templates.hpp"
#include "support/cases.hpp"

namespace crowdhop::motion_test {

using engine::Contact;
using engine::InputFrame;
using engine::SceneObject;
using engine::Tag;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec3;

using scenes::kCrowdLayer;
using scenes::kLeaderLayer;
inline const Vec3 kGameGravity = scenes::DesignerValues{}.gravity;
inline constexpr double kStep = engine::Time::kFixedDeltaTime;

inline engine::EngineConfig motionConfig() {
  engine::EngineConfig cfg;
  cfg.classConstructors = scenes::gameClassConstructors();
  cfg.quietLog = true;
  return cfg;
}

using testing::CaseName;
using testing::PrintTo;

// A list of a few entries, for the cases of lists too short to act on.
struct ShortListCase {
  const char* name;
  size_t entries;
};
inline const auto kShortLists =
    ::testing::Values(ShortListCase{"Empty", 0}, ShortListCase{"OneEntry", 1});

// One report of the first touch, on a screen of the given size.
inline InputFrame touchFrame(TouchPhase phase, float x, float y, int width = 1080,
                             int height = 1920) {
  InputFrame f;
  f.touches.push_back(Touch{0, phase, {x, y}});
  f.screenWidth = width;
  f.screenHeight = height;
  return f;
}

inline void expectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Records every contact its object is told of, with the number of the physics step it came in
// and where the object stood then.
class ContactLog : public engine::Component {
 public:
  struct Entry {
    long long step;
    Tag otherTag;
    SceneObject* other;
    Vec3 position;
  };
  const long long* stepCounter = nullptr;
  std::vector<Entry> entries;

  void onContact(const Contact& c) override {
    entries.push_back({stepCounter ? *stepCounter : 0, c.otherTag, c.other, object().position()});
  }
};

class MotionWorld {
 public:
  engine::Engine engine{motionConfig()};
  long long physicsSteps = 0;  // physics steps begun so far

  explicit MotionWorld(Vec3 gravity = kGameGravity) {
    engine.scenes().addScene(1, "game", [](engine::Scene&) {});
    engine.start(1);
    engine.time().setTimeScale(1.0f);
    scenes::setUpPhysics(engine.physics(), gravity);
    engine.log().capture(true);
    engine.setPhysicsStepListener([this] { ++physicsSteps; });
  }

  SceneObject& platform(Vec3 position, const Tag& tag = tags::platform()) {
    SceneObject& p = engine.scene().create("Platform");
    p.setTag(tag);
    p.setPosition(position);
    scenes::addPlatformCollider(engine.scene(), p, scenes::kPlatformSize);
    return p;
  }

  // The leader with `track` in its own list (the scene's start platform, or a whole test track).
  BounceMovement& leader(Vec3 position, const std::vector<SceneObject*>& track = {},
                         bool useGravity = true) {
    SceneObject& o = engine.scene().create("Player");
    o.setPosition(position);
    engine.physics().addSphere(o, scenes::DesignerValues{}.leaderRadius, kLeaderLayer);
    engine::RigidBody& body = engine.physics().addBody(o);
    body.useGravity = useGravity;
    body.bounciness = 0.0f;
    auto& bounce = o.addComponent<BounceMovement>();
    for (SceneObject* p : track) bounce.platformList->push_back(p);
    return bounce;
  }

  SceneObject& ball(Vec3 position) {
    SceneObject& b = engine.scene().create("CrowdBall");
    b.setTag(tags::ballFollow());
    b.setPosition(position);
    engine.physics().addSphere(b, scenes::DesignerValues{}.ballRadius, kCrowdLayer);
    b.addComponent<SavePos>();
    SceneObject& body = engine.scene().create("Body", &b);
    body.setLocalScale({2.0f, 2.0f, 2.0f});
    body.addComponent<engine::MeshRenderer>();
    return b;
  }

  // Balls at the given positions, installed as the crowd list in that order.
  std::vector<SceneObject*> crowd(const std::vector<Vec3>& positions) {
    std::vector<SceneObject*> made;
    BallList::staticBallList = newList<SceneObject*>();
    for (Vec3 p : positions) {
      made.push_back(&ball(p));
      BallList::staticBallList->push_back(made.back());
    }
    return made;
  }

  // Creation and first-frame steps, with no game time passing.
  void settle(const InputFrame& input = {}) { engine.runFrame(input, 0.0); }
  // One frame holding n physics steps (at most 8, the engine's cap).
  void steps(int n = 1, const InputFrame& input = {}) { engine.runFrame(input, kStep * n); }

  ContactLog& contactLog(SceneObject& o) {
    auto& log = o.addComponent<ContactLog>();
    log.stepCounter = &physicsSteps;
    return log;
  }

  static SavePos& savePosOf(const SceneObject& ball) { return *ball.getComponent<SavePos>(); }
  static Contact contactWith(SceneObject& other) {
    Contact c;
    c.other = &other;
    c.otherTag = other.tag();
    c.otherPosition = other.position();
    c.point = other.position();
    return c;
  }
};

}  // namespace crowdhop::motion_test
