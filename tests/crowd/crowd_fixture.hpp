// A small world for the crowd and gate tests: a fresh engine with the game's class construction,
// a crowd ball and a splat template, the crowd holder, and gates on the game's own platform
// collider and model (scenes/templates.hpp), with the gate's values, fonts and clips the test's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/templates.hpp"
#include "support/cases.hpp"

namespace crowdhop::crowd_test {

using engine::Contact;
using engine::ParticleEffect;
using engine::Quat;
using engine::SceneObject;
using engine::SoundEmitter;
using engine::Tag;
using engine::TextLabel;
using engine::Vec3;

using scenes::kCrowdLayer;
// A timed wait counts as elapsed when game time is within this of its end (frame times summed in
// double fall a hair short of round numbers).
inline constexpr double kWakeSlack = 1e-6;

using testing::CaseName;
using testing::PrintTo;

inline engine::EngineConfig crowdConfig() {
  engine::EngineConfig cfg;
  cfg.classConstructors = scenes::gameClassConstructors();
  cfg.quietLog = true;
  return cfg;
}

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

class CrowdWorld {
 public:
  engine::Engine engine{crowdConfig()};
  engine::ObjectTemplate ballTemplate;
  engine::ObjectTemplate splatTemplate;
  Vec3 bodyScale{2.0f, 2.0f, 2.0f};  // child 0 scale of new balls
  float templateDuration = 0.07f;    // savePosDuration of new balls
  std::vector<SceneObject*> splats;
  engine::FontAsset templateFont{"template", {}, {}, 0.0f};
  engine::FontAsset greenFont{"green", {}, {}, 0.0f};
  engine::FontAsset redFont{"red", {}, {}, 0.0f};
  engine::AudioClip clips[3] = {{"bounce", 0.2f}, {"multiply", 0.2f}, {"subtract", 0.2f}};
  scenes::Palette palette;
  BallList* holder = nullptr;

  explicit CrowdWorld(bool withHolder = true) {
    engine.scenes().addScene(1, "game", [](engine::Scene&) {});
    engine.start(1);
    engine.time().setTimeScale(1.0f);
    scenes::setUpPhysics(engine.physics(), scenes::DesignerValues{}.gravity);
    engine.log().capture(true);

    ballTemplate.name = "CrowdBall";
    // A template rotation that a gate must not pass on: new balls come with no rotation.
    ballTemplate.rotation = Quat::euler(0.0f, 90.0f, 0.0f);
    ballTemplate.build = [this](engine::Scene& scene) -> SceneObject& {
      SceneObject& root = scene.create("CrowdBall");
      root.setTag(tags::ballFollow());
      scene.engine().physics().addSphere(root, 0.5f, kCrowdLayer);
      root.addComponent<SavePos>().savePosDuration = templateDuration;
      SceneObject& body = scene.create("Body", &root);
      body.setLocalScale(bodyScale);
      body.addComponent<engine::MeshRenderer>().mesh = engine::MeshKind::Sphere;
      return root;
    };
    splatTemplate.name = "Splat";
    splatTemplate.build = [this](engine::Scene& scene) -> SceneObject& {
      SceneObject& root = scene.create("Splat");
      splats.push_back(&root);
      return root;
    };
    if (withHolder) holder = &engine.scene().create("BallList").addComponent<BallList>();
  }

  SceneObject& ball(Vec3 position, const Tag& tag = tags::ballFollow()) {
    SceneObject& b = engine.scene().instantiate(ballTemplate, position, Quat::identity());
    b.setTag(tag);
    return b;
  }

  // n balls in the holder's list, the front one at `front` tagged "Ball", the others `step`
  // apart behind it tagged "BallFollow".
  std::vector<SceneObject*> crowd(int n, Vec3 front, Vec3 step = {0.0f, 0.0f, -1.0f}) {
    std::vector<SceneObject*> made;
    for (int i = 0; i < n; ++i) {
      SceneObject& b =
          ball(front + step * static_cast<float>(i), i == 0 ? tags::ball() : tags::ballFollow());
      holder->ballList->push_back(&b);
      made.push_back(&b);
    }
    return made;
  }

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

  void frame(double seconds = 1.0 / 60.0) { engine.runFrame(engine::InputFrame{}, seconds); }
  void frames(int n, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) frame(seconds);
  }
  // One frame long enough for at least one physics step.
  void physicsFrame() { frame(engine::Time::kFixedDeltaTime); }
  double now() { return engine.time().time(); }

  static Contact contactWith(SceneObject& other) {
    Contact c;
    c.other = &other;
    c.otherTag = other.tag();
    c.otherPosition = other.position();
    c.point = other.position();
    return c;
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
};

}  // namespace crowdhop::crowd_test
