// Touch input and the screen, fed once per frame by a frontend or a script.
#pragma once

#include <vector>

#include "engine/check.hpp"
#include "engine/math.hpp"

namespace crowdhop::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;  // screen pixels, origin bottom-left
};

// Everything a frontend hands the engine for one frame.
struct InputFrame {
  std::vector<Touch> touches;
  bool mouseButtonPressed = false;  // the left button went down in this frame
  // Presses on the screen that should reach buttons (a touch began or a click), in pixels.
  std::vector<Vec2> clicks;
  int screenWidth = 540;
  int screenHeight = 960;
};

class Input {
 public:
  int touchCount() const { return static_cast<int>(frame_.touches.size()); }
  // The touch at an index; callers test touchCount() first.
  const Touch& touch(int index) const {
    CROWDHOP_CHECK(index >= 0 && index < touchCount(), "a touch index below touchCount()");
    return frame_.touches[static_cast<size_t>(index)];
  }
  // A primary press: a touch began or the left mouse button went down in this frame.
  bool primaryPressed() const;
  int screenWidth() const { return frame_.screenWidth; }
  int screenHeight() const { return frame_.screenHeight; }
  const std::vector<Vec2>& clicks() const { return frame_.clicks; }

  void setFrame(InputFrame frame) { frame_ = std::move(frame); }
  const InputFrame& frame() const { return frame_; }

 private:
  InputFrame frame_;
};

}  // namespace crowdhop::engine
