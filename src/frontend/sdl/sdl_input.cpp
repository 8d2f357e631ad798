// SDL events to engine touches.
#include "frontend/sdl/sdl_input.hpp"

#include <algorithm>

namespace crowdhop::sdl {

using engine::TouchPhase;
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

TouchInput::Tracked* TouchInput::find(bool mouse, SDL_TouchID device, SDL_FingerID finger) {
  for (Tracked& t : touches_) {
    // A touch that ended this frame may be waiting to report Ended; a new press of the same
    // finger is a new touch.
    if (t.ended || t.canceled) continue;
    if (t.mouse == mouse && (mouse || (t.device == device && t.finger == finger))) return &t;
  }
  return nullptr;
}

int TouchInput::freeId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(touches_.begin(), touches_.end(),
                                  [id](const Tracked& t) { return t.id == id; });
    if (!used) return id;
  }
}

void TouchInput::press(bool mouse, SDL_TouchID device, SDL_FingerID finger, Vec2 p) {
  if (Tracked* old = find(mouse, device, finger)) release(old, p);  // a lost release
  Tracked t;
  t.mouse = mouse;
  t.device = device;
  t.finger = finger;
  t.id = freeId();
  t.position = p;
  t.began = true;
  touches_.push_back(t);
  clicks_.push_back(p);
}

void TouchInput::move(Tracked& t, Vec2 p) {
  if (t.position == p) return;
  t.position = p;
  t.moved = true;
}

void TouchInput::release(Tracked* t, Vec2 p) {
  if (!t) return;
  move(*t, p);
  t->ended = true;
}

void TouchInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes up from the mouse: the mouse has its own touch below.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const Vec2 p = fromNormalized(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) {
        press(false, e.tfinger.touchId, e.tfinger.fingerId, p);
      } else if (Tracked* t = find(false, e.tfinger.touchId, e.tfinger.fingerId)) {
        if (e.type == SDL_FINGERMOTION)
          move(*t, p);
        else
          release(t, p);
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events that SDL makes up from touches: the finger events already count.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        press(true, 0, 0, fromWindow(e.button.x, e.button.y));
        mousePressed_ = true;
      } else {
        release(find(true, 0, 0), fromWindow(e.button.x, e.button.y));
      }
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      if (Tracked* t = find(true, 0, 0)) move(*t, fromWindow(e.motion.x, e.motion.y));
      return;
    case SDL_WINDOWEVENT:
      // The window lost the input: fingers and buttons lifted elsewhere are never reported.
      // (Leaving the window with the button held is normal while dragging and cancels nothing.)
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        for (Tracked& t : touches_)
          if (!t.ended) t.canceled = true;
      return;
    default:
      return;
  }
}

engine::InputFrame TouchInput::takeFrame() {
  engine::InputFrame f;
  f.screenWidth = drawableW_;
  f.screenHeight = drawableH_;
  f.mouseButtonPressed = mousePressed_;
  f.clicks = std::move(clicks_);
  clicks_.clear();
  mousePressed_ = false;
  for (Tracked& t : touches_) {
    engine::Touch out;
    out.fingerId = t.id;
    out.position = t.position;
    if (t.began)
      out.phase = TouchPhase::Began;  // a tap that also ended this frame reports Ended next frame
    else if (t.canceled)
      out.phase = TouchPhase::Canceled;
    else if (t.ended)
      out.phase = TouchPhase::Ended;
    else if (t.moved)
      out.phase = TouchPhase::Moved;
    else
      out.phase = TouchPhase::Stationary;
    f.touches.push_back(out);
  }
  std::erase_if(touches_, [](const Tracked& t) { return !t.began && (t.ended || t.canceled); });
  for (Tracked& t : touches_) {
    t.began = false;
    t.moved = false;
  }
  return f;
}

}  // namespace crowdhop::sdl
