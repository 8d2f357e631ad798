// Turns SDL's finger and mouse events into the engine's touches for one frame, through the
// frontend core's TouchTracker (ids, phases, a touch of the mouse's own): here only SDL's
// devices, finger ids and coordinates are translated. Positions are in drawable pixels with the
// origin at the bottom-left.
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/input.hpp"
#include "frontend/core/touch_tracker.hpp"

namespace crowdhop::sdl {

class TouchInput {
 public:
  // Window size in screen coordinates and drawable size in pixels (they differ on high-DPI
  // screens); mouse positions come in the former, the engine wants the latter.
  void setSizes(int windowW, int windowH, int drawableW, int drawableH);
  void handle(const SDL_Event& event);
  // The touches since the last call; then ended touches are dropped and the rest turn
  // Stationary until they move again.
  engine::InputFrame takeFrame() { return tracker_.takeFrame(drawableW_, drawableH_); }

  size_t activeTouches() const { return tracker_.activeTouches(); }

 private:
  // The tracker's finger number of an SDL finger (device and finger id together).
  long fingerNumber(SDL_TouchID device, SDL_FingerID finger);
  engine::Vec2 fromWindow(int x, int y) const;
  engine::Vec2 fromNormalized(float x, float y) const;

  frontend::TouchTracker tracker_;
  std::vector<std::pair<SDL_TouchID, SDL_FingerID>> fingers_;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
};

}  // namespace crowdhop::sdl
