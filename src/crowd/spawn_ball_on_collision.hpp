// SpawnBallOnCollision: the gate of a platform. A front ball landing on it multiplies the crowd,
// removes balls from its tail one by one with splats, or only plays a sound; on the finish
// platform it counts every landing crowd ball into the score and shows a counter.
#pragma once

#include <cstddef>

#include "engine/contact.hpp"
#include "engine/routine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its record (the class-wide `decreaseInProgress` and every field, in declared order) is
// SpawnBallOnCollisionData; this class is the gate's behaviour.
class SpawnBallOnCollision : public SpawnBallOnCollisionData {
 public:
  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const engine::Contact& contact) override;

 private:
  engine::Routine delayDecrease(engine::Contact contact);
  // The multiplying rule: the crowd grows to its size times `multiplier`, new balls at its tail.
  void multiply();
  void playClip(size_t index);
};

}  // namespace crowdhop
