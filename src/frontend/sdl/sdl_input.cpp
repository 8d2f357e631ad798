// SDL events to engine touches.
#include "frontend/sdl/sdl_input.hpp"

#include <algorithm>

namespace crowdhop::sdl {

using engine::Vec2;

void TouchInput::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
  drawableW_ = std::max(1, drawableW);
  drawableH_ = std::max(1, drawableH);
}

Vec2 TouchInput::fromWindow(int x, int y) const {
  const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  return {static_cast<float>(x) * sx, static_cast<float>(drawableH_) - static_cast<float>(y) * sy};
}

Vec2 TouchInput::fromNormalized(float x, float y) const {
  return {x * static_cast<float>(drawableW_), (1.0f - y) * static_cast<float>(drawableH_)};
}

long TouchInput::fingerNumber(SDL_TouchID device, SDL_FingerID finger) {
  const auto key = std::make_pair(device, finger);
  const auto it = std::find(fingers_.begin(), fingers_.end(), key);
  if (it != fingers_.end()) return static_cast<long>(it - fingers_.begin());
  fingers_.push_back(key);
  return static_cast<long>(fingers_.size() - 1);
}

void TouchInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes up from the mouse: the mouse has its own touch below.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const Vec2 p = fromNormalized(e.tfinger.x, e.tfinger.y);
      const long finger = fingerNumber(e.tfinger.touchId, e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        tracker_.press(finger, p);
      else if (e.type == SDL_FINGERMOTION)
        tracker_.move(finger, p);
      else
        tracker_.release(finger, p);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events that SDL makes up from touches: the finger events already count.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        tracker_.press(frontend::TouchTracker::kMouse, fromWindow(e.button.x, e.button.y));
      else
        tracker_.release(frontend::TouchTracker::kMouse, fromWindow(e.button.x, e.button.y));
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      tracker_.move(frontend::TouchTracker::kMouse, fromWindow(e.motion.x, e.motion.y));
      return;
    case SDL_WINDOWEVENT:
      // The window lost the input: fingers and buttons lifted elsewhere are never reported.
      // (Leaving the window with the button held is normal while dragging and cancels nothing.)
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) tracker_.cancelAll();
      return;
    default:
      return;
  }
}

}  // namespace crowdhop::sdl
