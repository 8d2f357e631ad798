// SavePos: carried by every crowd ball. It samples the ball's position as a trail point for the
// ball behind, marks platform contacts, replays a gate's particle effect for the front ball, and
// drives the size pulse of newly created balls.
#pragma once

#include "engine/contact.hpp"
#include "engine/routine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its record (the trail point, the contact marker, the size pulse's flag) is SavePosData; this
// class is the behaviour.
class SavePos final : public SavePosData {
 public:
  // The body's size once its pulse is over.
  static constexpr float kRestScale = 2.0f;

  // Grows the ball again from its present size (a ball just made by a gate).
  void startGrowing();

  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const engine::Contact& contact) override;

 private:
  engine::Routine SavePosAtInterval();
  engine::Routine turnOffCollideBounce();
};

}  // namespace crowdhop
