// The game's scenes: the boot scene (build index 0) with the progress object, and the game scene
// (build index 1) with the camera, the start platform, the leader, the crowd, the track
// generator, the level flow controller with its screens, the music and the fall zones. Also the
// assets they use: clips, fonts and the platform, finish, ball and splat templates.
#pragma once

#include <memory>

#include "engine/audio.hpp"
#include "engine/templates.hpp"
#include "engine/visuals.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/gate_look.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::scenes {

constexpr int kBootScene = 0;
constexpr int kGameScene = 1;
// Collision layers: platforms and fall zones on 0, the leader on 1, the crowd on 8 (touches
// platforms and fall zones, neither other balls nor the leader).
constexpr int kTrackLayer = 0;
constexpr int kLeaderLayer = 1;
constexpr int kCrowdLayer = 8;
// The finish's podium and its hopping ball: they touch only each other.
constexpr int kSceneryLayer = 9;
// The start platform stands one row before row 0.
constexpr float kStartPlatformZ = 1.45f - 8.0f;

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
  Palette palette;
  engine::ObjectTemplate platform;
  engine::ObjectTemplate finish;
  engine::ObjectTemplate ball;
  engine::ObjectTemplate splat;
};

// Owns the assets and designer values; must outlive every Engine it is installed on.
class Game {
 public:
  explicit Game(DesignerValues values = {});
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Registers the two scenes, gravity and collision layers on the engine.
  void install(engine::Engine& engine) const;

  const DesignerValues& values() const { return values_; }
  const GameAssets& assets() const { return *assets_; }

 private:
  void buildBoot(engine::Scene& scene) const;
  void buildGame(engine::Scene& scene) const;

  DesignerValues values_;
  std::unique_ptr<GameAssets> assets_;
};

// Every track list platform and its pair partner lie between these x bounds; the fall zones
// stand outside them, and the deepest track ends before kTrackEndZ.
constexpr float kTrackHalfWidth = 8.5f;
constexpr float kTrackEndZ = 1.45f + 8.0f * 44.0f + 10.0f;
// How far ahead of the camera at the finish the backdrop's mountains stand (reference screen).
constexpr float kBackdropDistance = 80.0f;

}  // namespace crowdhop::scenes
