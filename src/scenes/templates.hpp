// The templates of the game's objects and the assets they use, built in one place: the game
// scene, the test worlds, the benchmarks and the demo scene all make their platforms, finish,
// crowd balls and splats here, so none of them can drift from what the player sees. Also the
// collision layers and the physics set-up the game runs with.
#pragma once

#include "engine/audio.hpp"
#include "engine/math.hpp"
#include "engine/templates.hpp"
#include "engine/visuals.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/gate_look.hpp"

namespace crowdhop {
class SpawnBallOnCollision;
}

namespace crowdhop::engine {
class Physics;
struct BoxCollider;
}  // namespace crowdhop::engine

namespace crowdhop::scenes {

// Collision layers: platforms and fall zones on 0, the leader on 1, the crowd on 8 (touches
// platforms and fall zones, neither other balls nor the leader).
constexpr int kTrackLayer = 0;
constexpr int kLeaderLayer = 1;
constexpr int kCrowdLayer = 8;
// The finish's podium and its hopping ball: they touch only each other.
constexpr int kSceneryLayer = 9;

// Platform and finish sizes; the leader lands with its centre one platform scale (1) above the
// platform's origin, so with balls of radius 0.3 the walked-on top stands at 0.7.
constexpr engine::Vec3 kPlatformSize{4.0f, 0.5f, 4.0f};
constexpr engine::Vec3 kFinishSize{8.0f, 0.5f, 6.0f};
constexpr float kPlatformTop = 0.7f;
// A gate's label stands this high over the platform's top, and is never drawn wider than its
// platform less this margin on each side, so the labels of a pair always read apart.
constexpr float kGateLabelHeight = 1.2f;
constexpr float kGateLabelMargin = 0.25f;

struct GameAssets {
  engine::AudioClip bounce{"bounce", 0.095f};
  engine::AudioClip multiply{"multiply", 0.315f};
  engine::AudioClip subtract{"subtract", 0.30f};
  engine::AudioClip victory{"victory", 1.61f};
  engine::AudioClip gameOver{"gameover", 1.37f};
  engine::AudioClip music{"music", 15.36f};
  engine::FontAsset outlineGreen{"outlineGreen", {1, 1, 1, 1}, {0.10f, 0.55f, 0.20f, 1}, 3.0f};
  engine::FontAsset outlineRed{"outlineRed", {1, 1, 1, 1}, {0.80f, 0.12f, 0.12f, 1}, 3.0f};
  engine::FontAsset counter{"counter", {1, 1, 1, 1}, {0.85f, 0.45f, 0.0f, 1}, 3.0f};
  engine::FontAsset ui{"ui", {1, 1, 1, 1}, {0.15f, 0.25f, 0.45f, 1}, 4.0f};
  engine::FontAsset panelText{"panelText", {0.30f, 0.36f, 0.50f, 1}, {1, 1, 1, 1}, 0.0f};
  engine::FontAsset panelScore{"panelScore", {1, 1, 1, 1}, {0.85f, 0.45f, 0.0f, 1}, 4.0f};
  engine::FontAsset title{"title", {1.0f, 0.92f, 0.35f, 1}, {0.45f, 0.20f, 0.05f, 1}, 6.0f};
  // The crowd's count over its front ball, on a bubble of bubbleBacking.
  engine::FontAsset bubble{"bubble", {1, 1, 1, 1}, {0.06f, 0.20f, 0.52f, 1}, 2.5f};
  engine::Color bubbleBacking{0.16f, 0.44f, 0.95f, 0.95f};
  Palette palette;
  engine::ObjectTemplate platform;
  engine::ObjectTemplate finish;
  engine::ObjectTemplate ball;
  engine::ObjectTemplate splat;
};

// Gravity and the layer pairs that do not collide, as the game runs them.
void setUpPhysics(engine::Physics& physics, engine::Vec3 gravity);

// A child of `parent` holding a mesh, placed and scaled in the parent's space.
engine::MeshRenderer& meshChild(engine::Scene& scene, const char* name, engine::SceneObject& parent,
                                engine::MeshKind mesh, engine::Vec3 localPos, engine::Vec3 scale,
                                engine::Color color);

// The box collider of a platform of `size` on the track layer, its top at kPlatformTop.
engine::BoxCollider& addPlatformCollider(engine::Scene& scene, engine::SceneObject& root,
                                         engine::Vec3 size);

// What a platform looks like: child 0 "Model" of `root` holding child 0 "Base" and child 1
// "Surface" (coloured `surfaceColor`), whose child 0 is "Glow" and child 1 "GateEffect" with
// the gate particle effect.
struct PlatformModel {
  engine::SceneObject* model = nullptr;
  engine::MeshRenderer* base = nullptr;
  engine::MeshRenderer* surface = nullptr;
  engine::SceneObject* glow = nullptr;
  engine::ParticleEffect* gateEffect = nullptr;
};
PlatformModel buildPlatformModel(engine::Scene& scene, engine::SceneObject& root, engine::Vec3 size,
                                 const Palette& palette, engine::Color surfaceColor);

// A whole gate platform on `root`: collider, sound emitter, model, the world label above it,
// the gate with the designer's values and the assets' clips, fonts and templates, and the look
// that colours its surface.
SpawnBallOnCollision& buildGatePlatform(engine::Scene& scene, engine::SceneObject& root,
                                        engine::Vec3 size, const DesignerValues& values,
                                        const GameAssets& assets);

// Fills the platform, finish, ball and splat templates of `assets`. Both must outlive every
// scene the templates are instantiated in.
void buildTemplates(GameAssets& assets, const DesignerValues& values);

}  // namespace crowdhop::scenes
