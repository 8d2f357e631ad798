// SizePulse: the crowd's size pulse in one pass per frame.
#include "crowd/size_pulse.hpp"

#include <algorithm>

#include "common/lists.hpp"
#include "crowd/save_pos.hpp"
#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

// The pass streams the entries, the balls' SavePos and their bodies. Asking for the latter two
// well ahead overlaps their cache misses: at a million balls, 128 entries ahead took the pass
// from 8.4 ms (no asking) and 6.7 ms (8 ahead) to 5.6 ms.
constexpr size_t kPrefetch = 128;

}  // namespace

engine::Vec3* SizePulse::directScale(SavePos& ball) {
  engine::SceneObject& o = ball.object();
  if (ball.destroyed() || !o.activeInHierarchy()) return nullptr;
  engine::SceneObject* body = o.child(0);
  return body ? body->directLocalScale() : nullptr;
}

void SizePulse::join(SavePos& ball) {
  ball.pulseSlot_ = static_cast<uint32_t>(entries_.size());
  entries_.push_back({&ball, directScale(ball)});
}

void SizePulse::leave(SavePos& ball) {
  leaveAt(ball.pulseSlot_);
}

void SizePulse::leaveAt(size_t index) {
  Entry& e = entries_[index];
  e.ball->pulseSlot_ = SavePos::kResting;
  e.ball = nullptr;
  ++gone_;
}

void SizePulse::pack() {
  size_t kept = 0;
  for (const Entry& e : entries_) {
    if (!e.ball) continue;
    e.ball->pulseSlot_ = static_cast<uint32_t>(kept);
    entries_[kept++] = e;
  }
  entries_.resize(kept);
  gone_ = 0;
}

void SizePulse::run(engine::Scene& scene) {
  if (entries_.empty()) return;
  // The pointers kept hold while nothing in the scene has changed since they were found: every
  // ball's object is the same, still shown and not destroyed, and its body the same one.
  if (revision_ != scene.revision()) {
    for (Entry& e : entries_)
      if (e.ball) e.scale = directScale(*e.ball);
    revision_ = scene.revision();
  }
  // The front ball never grows: it clears its own flag before its pulse. Only compared, never
  // read: the list may name an object that is gone.
  const ObjectList& crowd = BallListState::staticBallList;
  const engine::SceneObject* front = crowd && !crowd->empty() ? crowd->front() : nullptr;
  const float dt = scene.engine().time().deltaTime();

  Entry* entries = entries_.data();
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    // Past the end it asks again for the last one, and for nothing once a ball has left: a hint
    // costs less than a test.
    const Entry& soon = entries[std::min(i + kPrefetch, n - 1)];
    __builtin_prefetch(soon.ball, 1);
    __builtin_prefetch(soon.scale, 1);
    SavePos* ball = entries[i].ball;
    if (!ball) continue;
    engine::Vec3* direct = entries[i].scale;
    if (direct) [[likely]] {
      if (&ball->object() == front) ball->increaseSize = false;
      engine::Vec3 s = *direct;
      const SavePos::Pulse p = SavePos::pulse(ball->increaseSize, s, dt);
      if (p == SavePos::Pulse::Changed)
        *direct = s;
      else if (p == SavePos::Pulse::AtRest)
        leaveAt(i);
      continue;
    }
    // A hidden or destroyed ball misses the frame; one whose body the physics must hear of, or
    // with no body, goes through its objects.
    engine::SceneObject& o = ball->object();
    if (ball->destroyed() || !o.activeInHierarchy()) continue;
    if (&o == front) ball->increaseSize = false;
    engine::SceneObject* body = o.child(0);
    if (!body) {
      if (!ball->increaseSize) leaveAt(i);
      continue;
    }
    engine::Vec3 s = body->localScale();
    const SavePos::Pulse p = SavePos::pulse(ball->increaseSize, s, dt);
    if (p == SavePos::Pulse::Changed)
      body->setLocalScale(s);
    else if (p == SavePos::Pulse::AtRest)
      leaveAt(i);
  }
  // Left entries are packed away once they are a quarter of all, so a crowd whose balls settle a
  // few at a time does not move the rest in every frame.
  if (gone_ * 4 >= entries_.size()) pack();
}

}  // namespace crowdhop
