// The demo scene.
#include "demo/demo_scene.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/screen_parts.hpp"
#include "scenes/templates.hpp"

namespace crowdhop::demo {

using engine::Color;
using engine::MeshKind;
using engine::MeshRenderer;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Builds a scene that shows the game's looks without its rules: platforms, hopping balls, replayed
// effects and screen texts. install registers a build callback as scene 0 and then starts that
// scene. The callback lays out the track before the effects, because the sparkle search needs the
// platforms to exist. Two small components supply the motion, both from engine time. The assets
// belong to DemoScene and are used through plain pointers, so it must outlive the scene.
constexpr float kRowSpacing = 8.0f;
constexpr float kFirstRowZ = 1.45f;
// Where the game puts a gate's label and the finish counter above a platform.
constexpr Vec3 kLabelAt{0.0f, scenes::kPlatformTop + 1.2f, 0.0f};
constexpr Vec3 kCounterAt{0.0f, scenes::kPlatformTop + 2.4f, 0.0f};

// Hops its object up and down in the physics steps, like a ball bouncing along the track.
class DemoHop : public engine::Component {
 public:
  Vec3 base;
  float phase = 0.0f;
  float height = 1.2f;
  // The absolute sine gives arcs that touch base and peak at height, one about every 0.98 seconds
  // (pi / 3.2). The position comes from the clock and not from the previous position, so no error
  // builds up.
  void onPhysicsStep() override {
    const auto t = static_cast<float>(engine().time().time());
    const float y = std::fabs(std::sin(phase + t * 3.2f)) * height;
    object().setPosition({base.x, base.y + y, base.z});
  }
};

// Replays a particle effect every few seconds, so the looks can be watched.
class DemoReplay : public engine::Component {
 public:
  float every = 2.0f;
  float offset = 0.0f;
  void onFrame() override {
    auto* fx = object().getComponent<engine::ParticleEffect>();
    if (!fx) return;
    const double t = engine().time().time() + static_cast<double>(offset);
    // The whole number of periods passed, so every must not be 0: at 3.2 seconds with a period of
    // 1.5 it is 2. The effect plays when this changes, so a long frame over several periods plays
    // it once. last_ starts at -1 so that cycle 0 plays as well.
    const auto cycle = static_cast<long long>(t / static_cast<double>(every));
    if (cycle != last_) {
      last_ = cycle;
      fx->play();
    }
  }

 private:
  long long last_ = -1;
};

// A platform as the game builds it, without the gate: the demo only shows it.
SceneObject& platform(Scene& scene, Vec3 at, Vec3 size, Color surfaceColor) {
  SceneObject& root = scene.create("Platform");
  root.setPosition(at);
  scenes::buildPlatformModel(scene, root, size, DemoScene::kPalette, surfaceColor);
  return root;
}

void worldLabel(Scene& scene, SceneObject& parent, Vec3 local, const std::string& text,
                const engine::FontAsset& font, float size) {
  SceneObject& o = scene.create("Label", &parent);
  o.setLocalPosition(local);
  auto& l = o.addComponent<engine::TextLabel>();
  l.text = text;
  // The label keeps only the font's address, so the font must live as long as the label.
  l.font = &font;
  l.size = size;
}

}  // namespace

DemoScene::DemoScene(DemoOptions options)
    : options_(options), assets_(std::make_unique<scenes::GameAssets>()) {}
DemoScene::~DemoScene() = default;

void DemoScene::install(engine::Engine& engine) {
  // The game's own reference screen, so the demo's screens stand where the game's do.
  engine.ui().referenceResolution = scenes::DesignerValues{}.ReferenceResolution;
  const DemoOptions o = options_;
  const scenes::GameAssets* f = assets_.get();
  engine.scenes().addScene(0, "Demo", [o, f](Scene& scene) {
    // Where the game's camera stands while it follows a leader on row 0.
    SceneObject& cam = scene.create("Main Camera");
    cam.setPosition({0.0f, 8.22f, kFirstRowZ - 10.95f});
    cam.setRotation(engine::Quat::euler(24.0f, 0.0f, 0.0f));
    cam.addComponent<engine::Camera>();

    // The track: a start platform, rows of single and paired gates, the finish.
    platform(scene, {0.0f, 0.0f, kFirstRowZ - kRowSpacing}, scenes::kPlatformSize, kNeutral);
    for (int row = 0; row < o.rows; ++row) {
      const float z = kFirstRowZ + kRowSpacing * static_cast<float>(row);
      // Odd rows hold a pair of gates, even rows a single platform. Row 1 is labelled X 3 and -4,
      // row 3 X 2 and -6.
      const int kind = row % 4;
      if (kind == 1 || kind == 3) {
        SceneObject& a = platform(scene, {-2.6f, 0.0f, z}, scenes::kPlatformSize, kMultiply);
        worldLabel(scene, a, kLabelAt, "X " + std::to_string(2 + row % 3), f->outlineGreen, 1.1f);
        SceneObject& b = platform(scene, {2.6f, 0.0f, z}, scenes::kPlatformSize, kSubtract);
        worldLabel(scene, b, kLabelAt, "-" + std::to_string(3 + row % 5), f->outlineRed, 1.1f);
      } else {
        // Rows 2, 10 and so on stand at x 1.5; the other even rows, row 0 included, at -0.5, which
        // is also the leader's x.
        platform(scene, {row % 8 == 2 ? 1.5f : -0.5f, 0.0f, z}, scenes::kPlatformSize, kNeutral);
      }
    }
    // One spacing past the last row: with 4 rows it is 1.45 + 32 = 33.45, behind row 3 at 25.45.
    const float finishZ = kFirstRowZ + kRowSpacing * static_cast<float>(o.rows);
    SceneObject& finish = platform(scene, {0.0f, 0.0f, finishZ}, scenes::kFinishSize, kFinish);
    worldLabel(scene, finish, kCounterAt, "128", f->counter, 1.6f);

    // The leader on row 0 and the crowd trailing back to the start platform.
    SceneObject& leader = scene.create("Player");
    const Vec3 leaderAt{-0.5f, 1.0f, kFirstRowZ};
    leader.setPosition(leaderAt);
    auto& hop = leader.addComponent<DemoHop>();
    hop.base = leaderAt;
    scenes::meshChild(scene, "Body", leader, MeshKind::Sphere, {}, Vec3::one(), kLeader);
    const float n = static_cast<float>(std::max(o.balls, 1));
    for (int i = 0; i < o.balls; ++i) {
      const float fi = static_cast<float>(i);
      // The square root packs the balls towards the rear: with 100 of them ball 0 gets 0.1, ball
      // 24 gets 0.5 and ball 99 gets 1, so a quarter of them fill the front half.
      const float along = std::sqrt((fi + 1.0f) / n);
      const float a = fi * 2.39996f;  // golden angle: an even scatter across the trail
      // The trail widens away from the leader, up to 1.6 either side once along passes about 0.81.
      // With 100 balls z runs from -0.31 to -8.05.
      const Vec3 p{-0.5f + std::sin(a) * std::min(1.6f, 0.3f + 1.6f * along), 1.0f,
                   kFirstRowZ - 0.9f - 8.6f * along};
      SceneObject& ball = scene.create("CrowdBall");
      ball.setPosition(p);
      auto& h = ball.addComponent<DemoHop>();
      h.base = p;
      // Successive balls start 0.37 radians apart, so the crowd does not hop in step.
      h.phase = fi * 0.37f;
      h.height = 0.5f;
      scenes::meshChild(scene, "Body", ball, MeshKind::Sphere, {}, {2, 2, 2}, kCrowd).sphereRadius =
          0.25f;
    }

    if (o.effects) {
      SceneObject& splat = scene.create("Splat");
      splat.setPosition({2.6f, 1.1f, kFirstRowZ + kRowSpacing});
      auto& s = splat.addComponent<engine::ParticleEffect>();
      s.look = "splat";
      s.color = kCrowd;
      s.duration = 0.6f;
      splat.addComponent<DemoReplay>().every = 1.5f;
      // The first gate's sparkles, replayed.
      scene.forEachObject([](SceneObject& obj) {
        // Three parents up from the effect is its platform, and each parent is tested before it is
        // followed. The z window of 0 to 2 takes in row 0 at 1.45 and leaves out the start
        // platform at -6.55 and row 1 at 9.45.
        if (obj.name() == "GateEffect" && obj.parent() && obj.parent()->parent() &&
            obj.parent()->parent()->parent() &&
            obj.parent()->parent()->parent()->position().z > 0.0f &&
            obj.parent()->parent()->parent()->position().z < 2.0f)
          obj.addComponent<DemoReplay>().every = 1.2f;
      });
    }

    SceneObject& canvas = scene.create("GameCanvas");
    // The element's own colour has an alpha of 0, so only the text put on it shows.
    SceneObject& level =
        scenes::screenElement(scene, "LevelText", &canvas, {0.5f, 1.0f}, {0.0f, -150.0f},
                              {640.0f, 130.0f}, {1, 1, 1, 0}, "", 1);
    scenes::screenText(level, "LEVEL 1", f->ui, 84.0f);
    SceneObject& score =
        scenes::screenElement(scene, "ScoreText", &canvas, {0.5f, 1.0f}, {0.0f, -270.0f},
                              {400.0f, 100.0f}, {1, 1, 1, 0}, "", 1);
    scenes::screenText(score, "0", f->ui, 64.0f);

    if (o.tutorial) {
      SceneObject& tutorial = scene.create("TutorialUI");
      // Hand and hint share one anchor, so they stay together whatever the screen's shape.
      scenes::screenElement(scene, "Hand", &tutorial, {0.5f, 0.28f}, {0.0f, 0.0f}, {240.0f, 240.0f},
                            {1, 1, 1, 1}, "hand", 5);
      SceneObject& hint =
          scenes::screenElement(scene, "Hint", &tutorial, {0.5f, 0.28f}, {0.0f, -210.0f},
                                {900.0f, 100.0f}, {1, 1, 1, 0}, "", 5);
      scenes::screenText(hint, "HOLD & DRAG TO STEER", f->ui, 58.0f);
    }

    if (o.victoryScreen) {
      if (o.effects) {
        SceneObject& confetti = scene.create("Confetti");
        auto& c = confetti.addComponent<engine::ParticleEffect>();
        c.look = "confetti";
        c.duration = 3.0f;
        c.playOnCreate = true;
        // The period is longer than the 3 second burst, so one ends before the next begins.
        confetti.addComponent<DemoReplay>().every = 3.5f;
      }
      // Parent of the panel, title and button; its partial alpha lets the track show through.
      SceneObject& dim =
          scenes::screenElement(scene, "VictoryCanvas", nullptr, {0.5f, 0.5f}, {0.0f, 0.0f},
                                {3240.0f, 5760.0f}, {0.05f, 0.08f, 0.20f, 0.45f}, "", 10);
      scenes::screenElement(scene, "Panel", &dim, {0.5f, 0.5f}, {0.0f, 80.0f}, {900.0f, 760.0f},
                            {1, 1, 1, 0.95f}, "panel", 11);
      SceneObject& title = scenes::screenElement(scene, "Title", &dim, {0.5f, 0.5f}, {0.0f, 300.0f},
                                                 {860.0f, 160.0f}, {1, 1, 1, 0}, "", 12);
      scenes::screenText(title, "LEVEL COMPLETE!", f->title, 100.0f);
      SceneObject& button =
          scenes::screenElement(scene, "NextLevelButton", &dim, {0.5f, 0.5f}, {0.0f, -130.0f},
                                {620.0f, 180.0f}, {0.25f, 0.80f, 0.35f, 1.0f}, "button", 13);
      scenes::screenText(button, "NEXT LEVEL", f->ui, 72.0f);
    }
  });
  engine.start(0);
}

}  // namespace crowdhop::demo
