// Whether the player is looking at the page: it is paused while it is hidden (another tab, the
// phone's home screen, a locked screen) or has lost the focus (another window, a system dialog),
// as the window frontend pauses when its window loses focus. The browser's visibility and focus
// events drive it; the page's loop is told on every change.
#pragma once

#include <functional>

namespace crowdhop::web {

class PageFocus {
 public:
  // `onChange(paused)` runs whenever the pause starts or ends; `onBlur` on every loss of focus
  // (fingers lifted elsewhere are never reported, so the page lets go of its touches).
  void watch(std::function<void(bool)> onChange, std::function<void()> onBlur);
  bool paused() const { return hidden_ || blurred_; }

  // The browser's events.
  void setHidden(bool hidden);
  void setBlurred(bool blurred);

 private:
  void changed(bool wasPaused);

  std::function<void(bool)> onChange_;
  std::function<void()> onBlur_;
  bool hidden_ = false;
  bool blurred_ = false;
};

}  // namespace crowdhop::web
