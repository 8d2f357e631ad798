// Pointer events to the engine's touches for one frame, for a frontend whose events name each
// finger by a number: ids, phases (a touch that did not move this frame is Stationary; a tap
// that begins and ends within one frame reports Began, then Ended in the next), positions in
// screen pixels with the origin at the bottom-left. The mouse drives a touch of its own.
#pragma once

#include <vector>

#include "engine/input.hpp"

namespace crowdhop::frontend {

class TouchTracker {
 public:
  static constexpr long kMouse = -1;  // the finger number of the mouse's touch

  void press(long finger, engine::Vec2 p);
  void move(long finger, engine::Vec2 p);
  void release(long finger, engine::Vec2 p);
  void cancel(long finger);
  // The page or window lost the input: fingers lifted elsewhere are never reported.
  void cancelAll();
  // The touches since the last call (with the screen size); then ended touches are dropped and
  // the rest turn Stationary until they move again.
  engine::InputFrame takeFrame(int screenWidth, int screenHeight);
  size_t activeTouches() const { return touches_.size(); }

 private:
  struct Tracked {
    long finger = 0;
    int id = 0;
    engine::Vec2 position;
    bool began = false, moved = false, ended = false, canceled = false;
  };
  Tracked* find(long finger);
  int freeId() const;

  std::vector<Tracked> touches_;
  std::vector<engine::Vec2> clicks_;
  bool mousePressed_ = false;
};

}  // namespace crowdhop::frontend
