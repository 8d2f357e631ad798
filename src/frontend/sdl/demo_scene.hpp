// A stand-alone scene for developing and checking the window frontend without the game: a
// track of gate platforms (base and coloured surface), a leader and a hopping crowd of any size,
// gate labels, the finish counter, the level and score labels, the tutorial hand, optionally a
// result screen, and every particle look. The tests, the render benchmark and look-development
// screenshots use it.
#pragma once

#include <memory>

#include "engine/visuals.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::sdl {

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

  // Surface colours of the gates, for tests that look for them in the picture.
  static constexpr engine::Color kMultiply{0.30f, 0.85f, 0.45f, 1.0f};
  static constexpr engine::Color kSubtract{1.00f, 0.36f, 0.36f, 1.0f};
  static constexpr engine::Color kNeutral{0.97f, 0.93f, 0.86f, 1.0f};
  static constexpr engine::Color kFinish{1.00f, 0.80f, 0.20f, 1.0f};
  static constexpr engine::Color kBase{0.55f, 0.62f, 0.85f, 1.0f};
  static constexpr engine::Color kLeader{1.00f, 0.55f, 0.15f, 1.0f};
  static constexpr engine::Color kCrowd{0.25f, 0.60f, 1.00f, 1.0f};

 private:
  struct Fonts;
  DemoOptions options_;
  std::unique_ptr<Fonts> fonts_;
};

}  // namespace crowdhop::sdl
