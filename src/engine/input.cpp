// Primary press detection.
#include "engine/input.hpp"

namespace crowdhop::engine {

bool Input::primaryPressed() const {
  if (frame_.mouseButtonPressed) return true;
  for (const Touch& t : frame_.touches)
    if (t.phase == TouchPhase::Began) return true;
  return false;
}

}  // namespace crowdhop::engine
