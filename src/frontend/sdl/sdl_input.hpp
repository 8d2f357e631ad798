// Turns SDL's finger and mouse events into the engine's touches for one frame: ids, phases
// (a touch that did not move this frame is Stationary), positions in drawable pixels with the
// origin at the bottom-left. On a desktop the left mouse button drives a touch of its own.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/input.hpp"

namespace crowdhop::sdl {

class TouchInput {
 public:
  // Window size in screen coordinates and drawable size in pixels (they differ on high-DPI
  // screens); mouse positions come in the former, the engine wants the latter.
  void setSizes(int windowW, int windowH, int drawableW, int drawableH);
  void handle(const SDL_Event& event);
  // The touches since the last call; then ended touches are dropped and the rest turn
  // Stationary until they move again.
  engine::InputFrame takeFrame();

  size_t activeTouches() const { return touches_.size(); }

 private:
  struct Tracked {
    bool mouse = false;
    SDL_TouchID device = 0;
    SDL_FingerID finger = 0;
    int id = 0;
    engine::Vec2 position;
    bool began = false;
    bool moved = false;
    bool ended = false;
    bool canceled = false;
  };
  Tracked* find(bool mouse, SDL_TouchID device, SDL_FingerID finger);
  void press(bool mouse, SDL_TouchID device, SDL_FingerID finger, engine::Vec2 p);
  void move(Tracked& t, engine::Vec2 p);
  void release(Tracked* t, engine::Vec2 p);
  int freeId() const;
  engine::Vec2 fromWindow(int x, int y) const;
  engine::Vec2 fromNormalized(float x, float y) const;

  std::vector<Tracked> touches_;
  std::vector<engine::Vec2> clicks_;
  bool mousePressed_ = false;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
};

}  // namespace crowdhop::sdl
