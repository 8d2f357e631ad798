// SavePos: carried by every crowd ball. It samples the ball's position as a trail point for the
// ball behind, marks platform contacts, replays a gate's particle effect for the front ball, and
// drives the size pulse of newly created balls.
#pragma once

#include <cstdint>

#include "common/lists.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/routine.hpp"

namespace crowdhop {

class SavePos : public engine::Component {
 public:
  // The body's size once its pulse is over.
  static constexpr float kRestScale = 2.0f;

  // The two flags first: they fill the component's last bytes.
  bool collideBounce = false;
  bool increaseSize = false;
  engine::Vec3 savePos;
  LazyList<engine::Vec3> savePosList;  // nothing reads it; made on first use
  int32_t savePostToFollow = 0;
  engine::Vec3 savePosCollide;
  float savePosDuration = 0.07f;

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
