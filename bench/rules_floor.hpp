// The least the crowd's rules can cost per step, whatever the layout: what a step of the game
// must do for its balls on top of the bare physics step, done on the flattest data there is.
//
// Every ball keeps its trail point, its contact point and its marker side by side in one plain
// array, its tag in another and its position in a third, in chain order, so the chain is three
// streams and no pointer. In every step:
//   - the follower chain moves each ball towards the trail point (or marked contact point) of
//     the ball ahead, clears that marker when it arrives, and re-tags the ball;
//   - one ball in 30 lands: its contact point and marker are set and its 0.15 s marker routine
//     starts, and the marker routines started 0.15 s ago end;
//   - each ball samples its position every 0.07 s in a timed routine of the engine's scheduler,
//     so in a 0.02 s step two balls in seven resume.
// Left out, so the figure stays a floor: delivering the contacts to components, the gates, the
// size pulse, and every read of a scene object or a component. The routines all belong to one
// owner and touch only the flat arrays.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace crowdhop::bench {

class RulesFloor {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RulesFloor(size_t balls);
  ~RulesFloor();
  RulesFloor(const RulesFloor&) = delete;
  RulesFloor& operator=(const RulesFloor&) = delete;

  // One step of the rules; returns its time, and the chain's part of it in `chain`.
  Clock::duration step(Clock::duration& chain);
  size_t waiting() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace crowdhop::bench
