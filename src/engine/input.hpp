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

// The frame's input as the game sees it. A press that a button keeps to itself (see
// withholdPress) is taken out: its touch is no touch of the game's for as long as it lasts.
class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The touch at an index; callers test touchCount() first.
  const Touch& touch(int index) const {
    CROWDHOP_CHECK(index >= 0 && index < touchCount(), "a touch index below touchCount()");
    return touches_[static_cast<size_t>(index)];
  }
  // A primary press: a touch began or the left mouse button went down in this frame, other than
  // on a button that keeps its presses.
  bool primaryPressed() const;
  int screenWidth() const { return frame_.screenWidth; }
  int screenHeight() const { return frame_.screenHeight; }
  const std::vector<Vec2>& clicks() const { return frame_.clicks; }

  void setFrame(InputFrame frame);
  // The frame as the frontend handed it, withheld presses included.
  const InputFrame& frame() const { return frame_; }

  // A click at `at` was taken by a button that keeps its presses: the touch that began nearest
  // to it in this frame is withheld from the game until it ends, and the frame's mouse press
  // goes with it unless another press began outside the buttons. (Every press a frontend
  // reports is a touch that began and a click at the same place; the mouse drives a touch too.)
  void withholdPress(Vec2 at);
  bool withheld(int fingerId) const;

 private:
  InputFrame frame_;
  std::vector<Touch> touches_;  // the frame's touches less the withheld ones
  std::vector<int> withheld_;   // finger ids of touches kept from the game
  int withheldPresses_ = 0;     // presses of this frame that buttons kept
};

}  // namespace crowdhop::engine
