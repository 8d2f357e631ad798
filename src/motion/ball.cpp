// Ball: the target-hopping ball.
#include "motion/ball.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void Ball::onContact(const engine::Contact&) {
  // With 3 targets, contacts aim at 1, then 2, then nothing. The signed cast makes an empty list
  // compare against -1 and return too.
  if (nextTarget >= static_cast<int32_t>(targets.size()) - 1) return;
  ++nextTarget;
  const engine::SceneObject* target = targets[static_cast<size_t>(nextTarget)];
  engine::RigidBody* body = object().rigidBody();
  if (!target || !body) return;
  const engine::Vec3 landing = target->position() + engine::Vec3::up() * target->localScale().y;
  body->velocity = Velocity(landing, kReachTime);
}

engine::Vec3 Ball::Velocity(engine::Vec3 to, float reachTime) const {
  const engine::Vec3 from = object().position();
  const float g = engine::length(engine().physics().gravity());
  // With gravity pointing down, this upward speed cancels the fall over the flight: at g = 10 and
  // 0.3 s, 1.5 up makes good a 0.45 drop.
  const float k = (g * 0.5f) * reachTime;
  return (to - from) / reachTime + engine::Vec3::up() * k;
}

}  // namespace crowdhop
