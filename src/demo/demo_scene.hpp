// A stand-alone scene for developing and checking the window frontend without the game: a
// track of gate platforms (base and coloured surface), a leader and a hopping crowd of any size,
// gate labels, the finish counter, the level and score labels, the tutorial hand, optionally a
// result screen, and every particle look. The platforms come from the game's own builders and
// palette. Scaffolding for the tests and the benchmarks: no program the player runs links it.
#pragma once

#include <memory>

#include "engine/visuals.hpp"
#include "scenes/templates.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::demo {

struct DemoOptions {
  int balls = 200;
  int rows = 12;
  bool tutorial = true;
  bool victoryScreen = false;
  bool effects = true;
};

class DemoScene {
 public:
  explicit DemoScene(DemoOptions options = {});
  ~DemoScene();
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // Registers the demo as build index 0 and loads it. The DemoScene must outlive the engine's
  // use of the scene (it owns the fonts).
  void install(engine::Engine& engine);

  // The game's colours, for tests that look for them in the picture.
  static constexpr scenes::Palette kPalette{};
  static constexpr engine::Color kMultiply = kPalette.multiply;
  static constexpr engine::Color kSubtract = kPalette.subtract;
  static constexpr engine::Color kNeutral = kPalette.neutral;
  static constexpr engine::Color kFinish = kPalette.finish;
  static constexpr engine::Color kBase = kPalette.base;
  static constexpr engine::Color kLeader = kPalette.leader;
  static constexpr engine::Color kCrowd = kPalette.crowd;

 private:
  DemoOptions options_;
  std::unique_ptr<scenes::GameAssets> assets_;  // the game's fonts
};

}  // namespace crowdhop::demo
