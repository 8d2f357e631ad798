// Where a frame's input comes from when no person is playing: the autoplay bot, or a script.
// Both frontends ask it once per frame, before running the frame.
#pragma once

#include <optional>

#include "engine/input.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::frontend {

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) = 0;
  // A recorded run also gives the real time of the frame that next() returned (and its own
  // screen size in the frame); live sources leave both to the frontend.
  virtual std::optional<double> frameSeconds() const { return std::nullopt; }
  // True once a recorded run has no frames left: the frontend ends the run there.
  virtual bool exhausted() const { return false; }
};

}  // namespace crowdhop::frontend
