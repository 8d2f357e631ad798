// The game's scenes: the boot scene (build index 0) with the progress object, and the game scene
// (build index 1) with the camera, the start platform, the leader, the crowd, the track
// generator, the level flow controller with its screens, the music and the fall zones. Also the
// assets they use (the templates come from scenes/templates.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "scenes/designer_values.hpp"
#include "scenes/templates.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::scenes {

constexpr int kBootScene = 0;
constexpr int kGameScene = 1;
// The start platform stands one row before row 0.
constexpr float kStartPlatformZ = 1.45f - 8.0f;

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

  // The track of `level` generated with `seed`, as JSON (the layout of level/track_dump.hpp), as
  // it stands when the generator's creation step has run, on an engine of its own with no data
  // folder: stored progress stays untouched. The generator's log lines go to `logLine`
  // (standard output when empty). Empty, with `error` set, when the scene has no generator.
  std::string dumpTrack(int32_t level, uint64_t seed, std::string& error,
                        const std::function<void(std::string_view)>& logLine = {}) const;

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
// The haze the track floats over: below kHazeHeight nothing shows, and it clears kHazeDepth
// higher up, well under the platforms; the mountains' feet stand in it.
constexpr float kHazeHeight = -8.0f;
constexpr float kHazeDepth = 4.5f;

}  // namespace crowdhop::scenes
