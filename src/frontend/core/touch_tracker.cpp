// Finger numbers to engine touches.
#include "frontend/core/touch_tracker.hpp"

#include <algorithm>

namespace crowdhop::frontend {

using engine::TouchPhase;
using engine::Vec2;

// Collects pointer events between frames and turns them into one engine::InputFrame. The event
// methods set flags on the entry that find returns, and takeFrame reads those flags to choose each
// touch's phase, then resets or erases the entries. Several entries may share a finger number, but
// at most one of them is still live, because find skips ended and canceled ones.
TouchTracker::Tracked* TouchTracker::find(long finger) {
  for (Tracked& t : touches_) {
    // A touch that ended this frame may be waiting to report Ended; a new press of the same
    // finger is a new touch.
    if (t.ended || t.canceled) continue;
    if (t.finger == finger) return &t;
  }
  return nullptr;
}

// Takes the smallest id that no entry holds, counting ended touches not yet reported: with ids 0
// and 2 in use it returns 1.
int TouchTracker::freeId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(touches_.begin(), touches_.end(),
                                  [id](const Tracked& t) { return t.id == id; });
    if (!used) return id;
  }
}

void TouchTracker::press(long finger, Vec2 p) {
  if (find(finger)) release(finger, p);  // a lost release
  Tracked t;
  t.finger = finger;
  t.id = freeId();
  t.position = p;
  t.began = true;
  touches_.push_back(t);
  clicks_.push_back(p);
  if (finger == kMouse) mousePressed_ = true;
}

void TouchTracker::move(long finger, Vec2 p) {
  Tracked* t = find(finger);
  if (!t || t->position == p) return;
  t->position = p;
  t->moved = true;
}

void TouchTracker::release(long finger, Vec2 p) {
  // Moves first, while find still returns the touch, so the Ended report carries the final
  // position.
  move(finger, p);
  if (Tracked* t = find(finger)) t->ended = true;
}

void TouchTracker::cancel(long finger) {
  if (Tracked* t = find(finger)) t->canceled = true;
}

void TouchTracker::cancelAll() {
  for (Tracked& t : touches_)
    if (!t.ended) t.canceled = true;
}

engine::InputFrame TouchTracker::takeFrame(int screenWidth, int screenHeight) {
  engine::InputFrame f;
  f.screenWidth = screenWidth;
  f.screenHeight = screenHeight;
  f.mouseButtonPressed = mousePressed_;
  f.clicks = std::move(clicks_);
  // A moved-from vector has an unspecified state; clearing it makes sure the next frame starts
  // with no clicks.
  clicks_.clear();
  mousePressed_ = false;
  for (const Tracked& t : touches_) {
    engine::Touch out;
    out.fingerId = t.id;
    out.position = t.position;
    if (t.began)
      out.phase = TouchPhase::Began;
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
  // Must run before began is cleared below: a touch pressed and released in one frame has reported
  // only Began so far, and erasing it here would lose its Ended.
  std::erase_if(touches_, [](const Tracked& t) { return !t.began && (t.ended || t.canceled); });
  for (Tracked& t : touches_) {
    t.began = false;
    t.moved = false;
  }
  return f;
}

}  // namespace crowdhop::frontend
