// Ball: a ball that hops by itself along a designer-given list of targets, launched onto the next
// one at every contact.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace crowdhop {

class Ball : public engine::Component {
 public:
  static constexpr float kReachTime = 0.3f;

  std::vector<engine::SceneObject*> targets;  // scene data; entry 0 is never aimed at
  int32_t nextTarget = 0;

  void onFirstFrame() override {}
  void onFrame() override {}
  void onContact(const engine::Contact& contact) override;

  engine::Vec3 Velocity(engine::Vec3 to, float reachTime) const;
};

}  // namespace crowdhop
