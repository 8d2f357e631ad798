// SavePos: carried by every crowd ball. It samples the ball's position as a trail point for the
// ball behind, marks platform contacts, replays a gate's particle effect for the front ball, and
// drives the size pulse of newly created balls.
#pragma once

#include <cstdint>

#include "engine/contact.hpp"
#include "engine/math.hpp"
#include "engine/routine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its record (the trail point, the contact marker, the size pulse's flag) is SavePosData; this
// class is the behaviour. Its frame step, the size pulse, runs for every ball whose pulse runs in
// one pass, the scene's SizePulse, which it joins at its first frame and leaves once its body
// rests at size 2.
class SavePos final : public SavePosData {
 public:
  // The body's size once its pulse is over.
  static constexpr float kRestScale = 2.0f;

  ~SavePos() override;

  // Grows the ball again from its present size (a ball just made by a gate).
  void startGrowing();

  void onFirstFrame() override;
  void onContact(const engine::Contact& contact) override;

  // One frame of the size pulse on the body's local scale, whose x decides: while
  // `increaseSize` is set it grows by the frame time on every axis until x passes 2.4, then
  // (the flag cleared) shrinks by 0.6 per second until x is below 2, then snaps to exactly 2 on
  // every axis, where it rests.
  enum class Pulse : uint8_t { Unchanged, Changed, AtRest };
  static Pulse pulse(bool& increaseSize, engine::Vec3& scale, float dt) {
    const engine::Vec3 s = scale;
    Pulse result = Pulse::Unchanged;
    if (s.x <= kGrowUntil && increaseSize) {
      scale = {s.x + dt, s.y + dt, s.z + dt};
      result = Pulse::Changed;
    } else if (s.x >= kGrowUntil) {
      increaseSize = false;
    }
    if (increaseSize) return result;
    if (scale.x > kRestScale) {
      const float d = kShrinkRate * dt;
      scale = {scale.x - d, scale.y - d, scale.z - d};
      return Pulse::Changed;
    }
    if (scale.x < kRestScale) {
      scale = {kRestScale, kRestScale, kRestScale};
      return Pulse::Changed;
    }
    return Pulse::AtRest;  // nothing changes until the ball grows again
  }

 private:
  friend class SizePulse;
  static constexpr float kGrowUntil = 2.4f;
  static constexpr float kShrinkRate = 0.6f;            // per second, on every axis
  static constexpr uint32_t kNotStarted = 0xFFFFFFFFu;  // before its first-frame step
  static constexpr uint32_t kResting = 0xFFFFFFFEu;     // its pulse is over

  engine::Routine SavePosAtInterval();
  engine::Routine turnOffCollideBounce();
  void joinPulse();

  // Its place in the scene's SizePulse while its pulse runs; it fills the record's last bytes.
  uint32_t pulseSlot_ = kNotStarted;
};

}  // namespace crowdhop
