// Where a frame's input comes from when no person is playing: the autoplay bot, or a script.
// Both frontends ask it once per frame, before running the frame.
#pragma once

#include "engine/input.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop {

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) = 0;
};

}  // namespace crowdhop
