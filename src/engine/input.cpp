// The frame's touches as the game sees them, and presses withheld by buttons.
#include "engine/input.hpp"

#include <algorithm>

namespace crowdhop::engine {

bool Input::primaryPressed() const {
  for (const Touch& t : touches_)
    if (t.phase == TouchPhase::Began) return true;
  // The mouse's press is a touch of its own as well: when every press of the frame went to a
  // button, the mouse's did too.
  return frame_.mouseButtonPressed && withheldPresses_ == 0;
}

bool Input::withheld(int fingerId) const {
  return std::find(withheld_.begin(), withheld_.end(), fingerId) != withheld_.end();
}

void Input::setFrame(InputFrame frame) {
  frame_ = std::move(frame);
  withheldPresses_ = 0;
  // A withheld touch stays withheld while it goes on reporting; once it is gone, or its finger
  // id begins a new touch, the id is free again.
  std::erase_if(withheld_, [this](int id) {
    return std::none_of(frame_.touches.begin(), frame_.touches.end(), [id](const Touch& t) {
      return t.fingerId == id && t.phase != TouchPhase::Began;
    });
  });
  touches_.clear();
  for (const Touch& t : frame_.touches)
    if (!withheld(t.fingerId)) touches_.push_back(t);
}

void Input::withholdPress(Vec2 at) {
  ++withheldPresses_;
  auto nearest = touches_.end();
  float best = 0.0f;
  for (auto it = touches_.begin(); it != touches_.end(); ++it) {
    if (it->phase != TouchPhase::Began) continue;
    const Vec2 d = it->position - at;
    const float d2 = d.x * d.x + d.y * d.y;
    if (nearest == touches_.end() || d2 < best) {
      nearest = it;
      best = d2;
    }
  }
  if (nearest == touches_.end()) return;
  withheld_.push_back(nearest->fingerId);
  touches_.erase(nearest);
}

}  // namespace crowdhop::engine
