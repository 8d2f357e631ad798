// The game's object templates and the physics set-up.
#include "scenes/templates.hpp"

#include "common/helpers.hpp"
#include "crowd/save_pos.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "motion/ball.hpp"

namespace crowdhop::scenes {

using engine::Color;
using engine::MeshKind;
using engine::MeshRenderer;
using engine::Scene;
using engine::SceneObject;
using engine::TextLabel;
using engine::Vec3;

// Sets which layers collide and fills the templates for the platform, finish, crowd ball and
// splat. buildTemplates only stores build functions; the objects are made when a template is built
// in a scene, from the assets and values as they stand at that moment. Platform and finish share
// buildGatePlatform, which puts collider, model, label, gate and colouring on one root; the finish
// then adds its counter and podium. Heights are reckoned from kPlatformTop, so collider, model and
// label move together when it changes.
void setUpPhysics(engine::Physics& physics, Vec3 gravity) {
  physics.setGravity(gravity);
  physics.setLayerCollision(kCrowdLayer, kCrowdLayer, false);
  physics.setLayerCollision(kCrowdLayer, kLeaderLayer, false);
  // The scenery layer itself is not in this list: the podium ball has to go on colliding with the
  // steps it lands on.
  for (int other : {kTrackLayer, kLeaderLayer, kCrowdLayer})
    physics.setLayerCollision(kSceneryLayer, other, false);
}

MeshRenderer& meshChild(Scene& scene, const char* name, SceneObject& parent, MeshKind mesh,
                        Vec3 localPos, Vec3 scale, Color color) {
  SceneObject& o = scene.create(name, &parent);
  o.setLocalPosition(localPos);
  o.setLocalScale(scale);
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = mesh;
  r.color = color;
  return r;
}

engine::BoxCollider& addPlatformCollider(Scene& scene, SceneObject& root, Vec3 size) {
  engine::Physics& physics = scene.engine().physics();
  auto& box = physics.addBox(root, size, kTrackLayer);
  // The centre lies half the height below the top: a platform 0.5 high is centred at 0.45 and
  // spans 0.2 to 0.7.
  physics.setCenter(box, {0.0f, kPlatformTop - size.y * 0.5f, 0.0f});
  return box;
}

PlatformModel buildPlatformModel(Scene& scene, SceneObject& root, Vec3 size, const Palette& palette,
                                 Color surfaceColor) {
  PlatformModel m;
  m.model = &scene.create("Model", &root);
  // The base stops 0.08 short of the top to leave room for the surface slab. At height 0.5 it is
  // 0.42 high, centred at 0.41, and spans 0.20 to 0.62, so the two boxes meet without overlapping.
  m.base = &meshChild(scene, "Base", *m.model, MeshKind::Box,
                      {0.0f, kPlatformTop - size.y * 0.5f - 0.04f, 0.0f},
                      {size.x, size.y - 0.08f, size.z}, palette.base);
  // The slab fills the last 0.08, from 0.62 to 0.70, so the model ends level with the collider's
  // top.
  m.surface = &meshChild(scene, "Surface", *m.model, MeshKind::Box,
                         {0.0f, kPlatformTop - 0.04f, 0.0f}, {size.x, 0.08f, size.z}, surfaceColor);
  SceneObject& surface = m.surface->object();
  m.glow = &scene.create("Glow", &surface);
  SceneObject& effect = scene.create("GateEffect", &surface);
  m.gateEffect = &effect.addComponent<engine::ParticleEffect>();
  m.gateEffect->look = "gate";
  m.gateEffect->duration = 0.6f;
  return m;
}

SpawnBallOnCollision& buildGatePlatform(Scene& scene, SceneObject& root, Vec3 size,
                                        const DesignerValues& v, const GameAssets& a) {
  addPlatformCollider(scene, root, size);
  root.addComponent<engine::SoundEmitter>();
  // Neutral is only the starting colour; the GateLook added below replaces it on its first frame.
  const PlatformModel model = buildPlatformModel(scene, root, size, a.palette, a.palette.neutral);
  SceneObject& labelObj = scene.create("Label", &root);
  labelObj.setLocalPosition({0.0f, kPlatformTop + kGateLabelHeight, 0.0f});
  auto& label = labelObj.addComponent<TextLabel>();
  label.size = 1.1f;
  // The margin comes off both sides: a platform 4 wide leaves 3.5 for the label, the finish at 8
  // wide leaves 7.5.
  label.maxWidth = size.x - 2.0f * kGateLabelMargin;
  label.font = &a.outlineGreen;

  auto& gate = root.addComponent<SpawnBallOnCollision>();
  gate.multiplierText = &label;
  gate.multiplier = v.multiplier;
  gate.multiplierOn = v.multiplierOn;
  gate.minMultiplier = v.minMultiplier;
  gate.maxMultiplier = v.maxMultiplier;
  gate.outlineGreenText = &a.outlineGreen;
  gate.substractOn = v.substractOn;
  gate.minSubstract = v.minSubstract;
  gate.maxSubstract = v.maxSubstract;
  gate.outlineRedText = &a.outlineRed;
  gate.fixedMultiplierOrSubstract = v.fixedMultiplierOrSubstract;
  gate.ballPrefab = &a.ball;
  gate.splatParticlePrefab = &a.splat;
  gate.audioClips = {&a.bounce, &a.multiply, &a.subtract};
  gate.audioClipsVolume = v.gateClipsVolume;
  gate.splatPrefab = &a.splat;

  // Keep this after the gate is added: the look reads the multiplier on its first frame, and ahead
  // of the gate it would see the designer's starting value instead of the settled one.
  auto& look = root.addComponent<GateLook>();
  look.surface = model.surface;
  look.palette = &a.palette;
  return gate;
}

namespace {

// The winners' podium at the back of the finish: three steps, and a gold ball that hops from
// step to step along a long list of targets the whole attempt, then rests on the top step. The
// podium and its ball live on a layer of their own that touches nothing else.
void winnersPodium(Scene& scene, SceneObject& finish, const GameAssets& a) {
  constexpr float kBallRadius = 0.3f;
  // On a finish 6 deep this is 3.0 - 0.8 = 2.2, so steps 1.2 deep reach from 1.6 to 2.8 and stay
  // 0.2 inside the back edge.
  constexpr float kBack = kFinishSize.z * 0.5f - 0.8f;
  struct Step {
    float x, height;
  };
  // Centres 1.7 apart with blocks 1.6 wide leave a gap of 0.1 between neighbouring steps.
  const Step steps[] = {{-1.7f, 0.55f}, {0.0f, 0.95f}, {1.7f, 0.35f}};
  engine::Physics& physics = scene.engine().physics();
  std::vector<SceneObject*> tops;
  for (const Step& st : steps) {
    SceneObject& block = scene.create("PodiumStep", &finish);
    block.setLocalPosition({st.x, kPlatformTop + st.height * 0.5f, kBack});
    // The block object stays unscaled; its size goes separately to the collider here and to the
    // mesh child below, so change both together.
    physics.addBox(block, {1.6f, st.height, 1.2f}, kSceneryLayer);
    meshChild(scene, "Block", block, MeshKind::Box, Vec3::zero(), {1.6f, st.height, 1.2f},
              a.palette.podium);
    // The landing point is the target's position plus its height scale: a resting ball's centre.
    SceneObject& top = scene.create("PodiumTop", &finish);
    top.setLocalPosition({st.x, kPlatformTop + st.height, kBack});
    // The height scale carries the ball's radius: on the first step the target stands at 0.7 +
    // 0.55 = 1.25, and adding 0.3 gives a landing centre of 1.55.
    top.setLocalScale({1.0f, kBallRadius, 1.0f});
    tops.push_back(&top);
  }
  SceneObject& ball = scene.create("PodiumBall", &finish);
  // The ball starts over the first step, at 0.7 + 0.55 + 1.5 = 2.75, which is 1.2 above its
  // resting centre there.
  ball.setLocalPosition({steps[0].x, kPlatformTop + steps[0].height + 1.5f, kBack});
  physics.addSphere(ball, kBallRadius, kSceneryLayer);
  auto& body = physics.addBody(ball);
  body.useGravity = true;
  body.bounciness = 0.0f;
  meshChild(scene, "Body", ball, MeshKind::Sphere, Vec3::zero(), Vec3::one(), a.palette.podiumBall)
      .sphereRadius = kBallRadius;
  auto& hop = ball.addComponent<Ball>();
  // Up the steps and down again, for about three minutes of hops; it ends on the top step.
  constexpr int kHops = 600;
  // Going back through the middle step keeps every hop between neighbours, also where the cycle
  // wraps from its last entry to its first.
  const int order[] = {0, 1, 2, 1};
  for (int i = 0; i <= kHops; ++i) hop.targets.push_back(tops[static_cast<size_t>(order[i % 4])]);
}

}  // namespace

void buildTemplates(GameAssets& a, const DesignerValues& values) {
  // The build functions capture these pointers by value, so they keep referring to this very
  // GameAssets. A copy of it would carry templates that still read the original's fonts, clips and
  // palette.
  const GameAssets* ap = &a;
  const DesignerValues* vp = &values;

  a.platform.name = "Platform";
  a.platform.build = [ap, vp](Scene& scene) -> SceneObject& {
    SceneObject& root = scene.create("Platform");
    root.setTag(tags::platform());
    buildGatePlatform(scene, root, kPlatformSize, *vp, *ap);
    return root;
  };

  a.finish.name = "Finish";
  a.finish.build = [ap, vp](Scene& scene) -> SceneObject& {
    SceneObject& root = scene.create("FinishPlatform");
    SpawnBallOnCollision& gate = buildGatePlatform(scene, root, kFinishSize, *vp, *ap);
    SceneObject& counter = scene.create("Counter", &root);
    // At 0.7 + 2.4 = 3.1 the counter stands 1.2 above the gate's own label, which sits at 1.9.
    counter.setLocalPosition({0.0f, kPlatformTop + 2.4f, 0.0f});
    auto& text = counter.addComponent<TextLabel>();
    text.font = &ap->counter;
    text.size = 1.6f;
    text.text = "0";
    // The count of the balls home stays in sight while the leader stands on the finish.
    text.fadesNear = false;
    gate.uiCount = &counter;
    gate.uiCountText = &text;
    winnersPodium(scene, root, *ap);
    return root;
  };

  a.ball.name = "CrowdBall";
  a.ball.build = [ap, vp](Scene& scene) -> SceneObject& {
    SceneObject& root = scene.create("CrowdBall");
    root.setTag(tags::ballFollow());
    // Unlike the podium ball, a crowd ball gets a collider here but no body.
    scene.engine().physics().addSphere(root, vp->ballRadius, kCrowdLayer);
    auto& s = root.addComponent<SavePos>();
    s.savePosDuration = vp->savePosDuration;
    const float scale = vp->ballBodyScale;
    meshChild(scene, "Body", root, MeshKind::Sphere, Vec3::zero(), {scale, scale, scale},
              ap->palette.crowd)
        .sphereRadius = vp->ballRadius / 2.0f;
    return root;
  };

  a.splat.name = "Splat";
  a.splat.build = [ap](Scene& scene) -> SceneObject& {
    SceneObject& root = scene.create("Splat");
    auto& fx = root.addComponent<engine::ParticleEffect>();
    fx.look = "splat";
    fx.color = ap->palette.crowd;
    fx.duration = 0.6f;
    // A splat starts by itself when created and removes itself when its effect ends, so whoever
    // spawns it has nothing to start or clean up.
    fx.playOnCreate = true;
    fx.destroyWhenDone = true;
    return root;
  };
}

}  // namespace crowdhop::scenes
