// The world the component suites stand on: a fresh engine with the game's class construction and
// a quiet, captured log, an empty game scene at build index 1 with the game's physics, and what
// the components meet in play, built one piece at a time: platforms and gates on the game's own
// collider and model (scenes/templates.hpp), the leader, and crowd balls. A suite takes the
// world's names with `using namespace testing;`.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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
#include "motion/bounce_movement.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/templates.hpp"
#include "support/cases.hpp"
#include "support/contact_log.hpp"
#include "support/game_config.hpp"

namespace crowdhop::testing {

// The engine's and the scenes' names the world speaks.
using engine::Contact;
using engine::InputFrame;
using engine::ParticleEffect;
using engine::Quat;
using engine::SceneObject;
using engine::SoundEmitter;
using engine::Tag;
using engine::TextLabel;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec3;
using scenes::kCrowdLayer;
using scenes::kLeaderLayer;

inline const Vec3 kGameGravity = scenes::DesignerValues{}.gravity;
inline constexpr double kStep = engine::Time::kFixedDeltaTime;
// A timed wait counts as elapsed when game time is within this of its end (frame times summed in
// double fall a hair short of round numbers).
inline constexpr double kWakeSlack = 1e-6;
// The sphere of a ball made from the world's ball template, as the gates make their new balls;
// the heights the gate tests stand balls at are reckoned with it.
inline constexpr float kTemplateBallRadius = 0.5f;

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

// A gate's objects: its platform, the gate, the platform's emitter, surface and gate effect,
// and its label and, on a finish platform, the counter.
struct GateParts {
  SceneObject* root = nullptr;
  SpawnBallOnCollision* gate = nullptr;
  SoundEmitter* emitter = nullptr;
  SceneObject* surface = nullptr;
  ParticleEffect* effect = nullptr;
  TextLabel* label = nullptr;
  SceneObject* counter = nullptr;
  TextLabel* counterText = nullptr;
};

struct GateSetup {
  int multiplier = 1;
  bool multiplierOn = false;
  bool substractOn = false;
  bool fixed = false;
  bool finish = false;
  bool withLabel = true;
  Vec3 position;
};

// What a world is made with: GameWorld w({.crowdHolder = true}).
struct WorldSetup {
  Vec3 gravity = kGameGravity;
  // A "BallList" holder, as the game scene has one: its first frame installs its own list, which
  // crowd() fills, as the crowd list. Without one the crowd list is whatever the test installs
  // (installCrowd) or none at all.
  bool crowdHolder = false;
};

class GameWorld {
 public:
  engine::Engine engine{gameConfig()};
  long long physicsSteps = 0;  // physics steps begun so far

  // What balls made from the ball template get (set before making them).
  engine::ObjectTemplate ballTemplate;
  Vec3 bodyScale{2.0f, 2.0f, 2.0f};  // child 0 scale
  float templateDuration = 0.07f;    // savePosDuration

  // What the gates are given.
  engine::ObjectTemplate splatTemplate;
  std::vector<SceneObject*> splats;  // every splat made, in order
  engine::FontAsset templateFont{"template", {}, {}, 0.0f};
  engine::FontAsset greenFont{"green", {}, {}, 0.0f};
  engine::FontAsset redFont{"red", {}, {}, 0.0f};
  engine::AudioClip clips[3] = {{"bounce", 0.2f}, {"multiply", 0.2f}, {"subtract", 0.2f}};
  scenes::Palette palette;

  BallList* holder = nullptr;  // with WorldSetup::crowdHolder

  explicit GameWorld(const WorldSetup& setup = {}) {
    engine.scenes().addScene(1, "game", [](engine::Scene&) {});
    engine.start(1);
    engine.time().setTimeScale(1.0f);
    scenes::setUpPhysics(engine.physics(), setup.gravity);
    engine.log().capture(true);
    engine.setPhysicsStepListener([this] { ++physicsSteps; });

    ballTemplate.name = "CrowdBall";
    // A template rotation that a gate must not pass on: new balls come with no rotation.
    ballTemplate.rotation = Quat::euler(0.0f, 90.0f, 0.0f);
    ballTemplate.build = [this](engine::Scene& scene) -> SceneObject& {
      SceneObject& root = scene.create("CrowdBall");
      root.setTag(tags::ballFollow());
      scene.engine().physics().addSphere(root, kTemplateBallRadius, kCrowdLayer);
      root.addComponent<SavePos>().savePosDuration = templateDuration;
      addBody(scene, root);
      return root;
    };
    splatTemplate.name = "Splat";
    splatTemplate.build = [this](engine::Scene& scene) -> SceneObject& {
      SceneObject& root = scene.create("Splat");
      splats.push_back(&root);
      return root;
    };
    if (setup.crowdHolder) holder = &engine.scene().create("BallList").addComponent<BallList>();
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // ---- Frames ----

  void frame(double seconds = 1.0 / 60.0) { engine.runFrame(InputFrame{}, seconds); }
  void frames(int n, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) frame(seconds);
  }
  // One frame long enough for at least one physics step.
  void physicsFrame() { frame(engine::Time::kFixedDeltaTime); }
  // Creation and first-frame steps, with no game time passing.
  void settle(const InputFrame& input = {}) { engine.runFrame(input, 0.0); }
  // One frame holding n physics steps (at most 8, the engine's cap).
  void steps(int n = 1, const InputFrame& input = {}) { engine.runFrame(input, kStep * n); }
  double now() { return engine.time().time(); }

  // ---- The track ----

  SceneObject& platform(Vec3 position, const Tag& tag = tags::platform()) {
    SceneObject& p = engine.scene().create("Platform");
    p.setTag(tag);
    p.setPosition(position);
    scenes::addPlatformCollider(engine.scene(), p, scenes::kPlatformSize);
    return p;
  }

  // A platform with its gate, given the world's templates, fonts and clips.
  GateParts gate(const GateSetup& setup) {
    engine::Scene& scene = engine.scene();
    GateParts g;
    g.root = &scene.create(setup.finish ? "FinishPlatform" : "Platform");
    g.root->setTag(setup.finish ? tags::finish() : tags::platform());
    g.root->setPosition(setup.position);
    const Vec3 size = setup.finish ? scenes::kFinishSize : scenes::kPlatformSize;
    scenes::addPlatformCollider(scene, *g.root, size);
    g.emitter = &g.root->addComponent<SoundEmitter>();
    const scenes::PlatformModel model =
        scenes::buildPlatformModel(scene, *g.root, size, palette, palette.neutral);
    g.surface = &model.surface->object();
    g.effect = model.gateEffect;
    if (setup.withLabel) {
      g.label = &scene.create("Label", g.root).addComponent<TextLabel>();
      g.label->font = &templateFont;
      g.label->text = "template";
    }
    auto& gate = g.root->addComponent<SpawnBallOnCollision>();
    gate.multiplierText = g.label;
    gate.multiplier = setup.multiplier;
    gate.multiplierOn = setup.multiplierOn;
    gate.substractOn = setup.substractOn;
    gate.fixedMultiplierOrSubstract = setup.fixed;
    gate.outlineGreenText = &greenFont;
    gate.outlineRedText = &redFont;
    gate.ballPrefab = &ballTemplate;
    gate.splatParticlePrefab = &splatTemplate;
    gate.audioClips = {&clips[0], &clips[1], &clips[2]};
    gate.audioClipsVolume = 0.7f;
    if (setup.finish) {
      g.counter = &scene.create("Counter", g.root);
      g.counterText = &g.counter->addComponent<TextLabel>();
      gate.uiCount = g.counter;
      gate.uiCountText = g.counterText;
    }
    g.gate = &gate;
    return g;
  }

  // The leader with `track` in its own list (the scene's start platform, or a whole test track),
  // the game's ball radius and, unless a test needs another, the shipped followSpeed.
  BounceMovement& leader(Vec3 position, const std::vector<SceneObject*>& track = {},
                         bool useGravity = true,
                         float followSpeed = scenes::DesignerValues{}.followSpeed) {
    SceneObject& o = engine.scene().create("Player");
    o.setPosition(position);
    engine.physics().addSphere(o, scenes::DesignerValues{}.leaderRadius, kLeaderLayer);
    engine::RigidBody& body = engine.physics().addBody(o);
    body.useGravity = useGravity;
    body.bounciness = 0.0f;
    auto& bounce = o.addComponent<BounceMovement>(followSpeed);
    for (SceneObject* p : track) bounce.platformList->push_back(p);
    return bounce;
  }

  // ---- Crowd balls ----

  // A ball instantiated from the ball template, as a gate makes one.
  SceneObject& ball(Vec3 position, const Tag& tag = tags::ballFollow()) {
    SceneObject& b = engine.scene().instantiate(ballTemplate, position, Quat::identity());
    b.setTag(tag);
    return b;
  }

  // A ball created object by object, not from the template: a sphere of the game's ball radius,
  // a SavePos with its own defaults and the body child, tagged "BallFollow".
  SceneObject& plainBall(Vec3 position) {
    SceneObject& b = engine.scene().create("CrowdBall");
    b.setTag(tags::ballFollow());
    b.setPosition(position);
    engine.physics().addSphere(b, scenes::DesignerValues{}.ballRadius, kCrowdLayer);
    b.addComponent<SavePos>();
    addBody(engine.scene(), b);
    return b;
  }

  // n template balls in the holder's list, the front one at `front` tagged "Ball", the others
  // `step` apart behind it tagged "BallFollow".
  std::vector<SceneObject*> crowd(int n, Vec3 front, Vec3 step = {0.0f, 0.0f, -1.0f}) {
    std::vector<SceneObject*> made;
    if (!holder) {
      ADD_FAILURE() << "crowd() fills the holder's list: make the world {.crowdHolder = true}";
      return made;
    }
    for (int i = 0; i < n; ++i) {
      SceneObject& b =
          ball(front + step * static_cast<float>(i), i == 0 ? tags::ball() : tags::ballFollow());
      holder->ballList->push_back(&b);
      made.push_back(&b);
    }
    return made;
  }

  // Plain balls at the given positions, installed at once as a new crowd list in that order.
  std::vector<SceneObject*> installCrowd(const std::vector<Vec3>& positions) {
    std::vector<SceneObject*> made;
    BallList::staticBallList = newList<SceneObject*>();
    for (Vec3 p : positions) {
      made.push_back(&plainBall(p));
      BallList::staticBallList->push_back(made.back());
    }
    return made;
  }

  // ---- Looking on ----

  // A contact with `other`, as the physics would report it, for a component told directly.
  static Contact contactWith(SceneObject& other) {
    Contact c;
    c.other = &other;
    c.otherTag = other.tag();
    c.otherPosition = other.position();
    c.point = other.position();
    return c;
  }

  // Records the contacts of `o` with the world's physics step count.
  ContactLog& contactLog(SceneObject& o) {
    auto& log = o.addComponent<ContactLog>();
    log.stepCounter = &physicsSteps;
    return log;
  }

  // The clips this emitter played as one-shots since the last call, checking their volume.
  std::vector<std::string> takeShots(const SoundEmitter* emitter, float volume = 0.7f) {
    std::vector<std::string> names;
    for (const engine::AudioCommand& c : engine.audio().takeCommands()) {
      if (c.emitter != emitter) continue;
      EXPECT_EQ(c.kind, engine::AudioCommand::Kind::OneShot);
      EXPECT_FLOAT_EQ(c.volume, volume);
      names.push_back(c.clip->name);
    }
    return names;
  }

  static bool hidden(const SceneObject& ball) {
    return !ball.child(0)->getComponent<engine::MeshRenderer>()->enabled &&
           !ball.sphereCollider()->enabled();
  }
  static bool visible(const SceneObject& ball) {
    return ball.child(0)->getComponent<engine::MeshRenderer>()->enabled &&
           ball.sphereCollider()->enabled();
  }
  static SavePos& savePosOf(const SceneObject& ball) { return *ball.getComponent<SavePos>(); }
  static Vec3 bodyScaleOf(const SceneObject& ball) { return ball.child(0)->localScale(); }

 private:
  // Child 0 of a crowd ball: the drawn sphere, which the size pulse scales.
  void addBody(engine::Scene& scene, SceneObject& ball) {
    SceneObject& body = scene.create("Body", &ball);
    body.setLocalScale(bodyScale);
    body.addComponent<engine::MeshRenderer>().mesh = engine::MeshKind::Sphere;
  }
};

}  // namespace crowdhop::testing
