// GateLook: colours a platform's surface by what its gate does, once the gate has settled its
// value at the start of the level (multiplying, subtracting, neutral, finish).
#pragma once

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop::scenes {

struct Palette {
  engine::Color multiply{0.30f, 0.85f, 0.45f, 1.0f};
  engine::Color subtract{1.00f, 0.36f, 0.36f, 1.0f};
  engine::Color neutral{0.97f, 0.93f, 0.86f, 1.0f};
  engine::Color finish{1.00f, 0.80f, 0.20f, 1.0f};
  engine::Color base{0.55f, 0.62f, 0.85f, 1.0f};
  engine::Color leader{1.00f, 0.55f, 0.15f, 1.0f};
  engine::Color crowd{0.25f, 0.60f, 1.00f, 1.0f};
  // The backdrop: lavender mountains, lighter further back.
  engine::Color mountainFar{0.74f, 0.64f, 0.92f, 1.0f};
  engine::Color mountainNear{0.62f, 0.50f, 0.86f, 1.0f};
  engine::Color podium{1.00f, 0.97f, 0.90f, 1.0f};
  engine::Color podiumBall{1.00f, 0.78f, 0.10f, 1.0f};
};

class GateLook : public engine::Component {
 public:
  engine::MeshRenderer* surface = nullptr;
  const Palette* palette = nullptr;

  // Runs after the gate's own first-frame step (added after it), so it sees the final value.
  void onFirstFrame() override;
};

}  // namespace crowdhop::scenes
