// SavePos: trail sampling, the platform-contact marker, the gate effect replay and the size pulse
// of a crowd ball.
#include "crowd/save_pos.hpp"

#include <typeinfo>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {
namespace {

constexpr float kCollideBounceSeconds = 0.15f;
constexpr float kGrowUntil = 2.4f;
constexpr float kShrinkRate = 0.6f;

}  // namespace

// Crowd balls carry a SavePos as their only component, so an exact type test finds it without a
// dynamic_cast per ball; anything else falls back to the general search.
SavePosData* savePosOf(const engine::SceneObject& ball) {
  engine::Component* c = ball.firstComponent();
  if (c && typeid(*c) == typeid(SavePos)) [[likely]]
    return static_cast<SavePos*>(c);
  return ball.getComponent<SavePosData>();
}

void SavePos::startGrowing() {
  increaseSize = true;
  wakeFrameSteps();
}

void SavePos::onFirstFrame() {
  increaseSize = true;
  savePos = object().position();
  savePostToFollow = 0;
  startRoutine(SavePosAtInterval());
}

// One routine that loops instead of a fresh routine per sample: the same samples at the same
// frames, without a coroutine frame allocated per ball every 0.07 s.
engine::Routine SavePos::SavePosAtInterval() {
  for (;;) {
    co_await engine::waitSeconds(savePosDuration);
    savePos = object().position();
  }
}

engine::Routine SavePos::turnOffCollideBounce() {
  co_await engine::waitSeconds(kCollideBounceSeconds);
  collideBounce = false;
}

void SavePos::onContact(const engine::Contact& contact) {
  if (contact.otherTag != tags::platform()) return;
  savePosCollide = object().position();
  collideBounce = true;
  startRoutine(turnOffCollideBounce());

  // Only the front ball replays the gate's effect; the cheap tag test goes before the searches.
  if (!object().compareTag(tags::ball()) || !contact.other) return;
  const auto* gate = contact.other->getComponent<SpawnBallOnCollision>();
  if (!gate || gate->substractOn) return;
  engine::SceneObject* model = contact.other->child(0);
  engine::SceneObject* surface = model ? model->child(1) : nullptr;
  engine::SceneObject* holder = surface ? surface->child(1) : nullptr;
  auto* effect = holder ? holder->getComponent<engine::ParticleEffect>() : nullptr;
  if (!effect) return;
  if (effect->isPlaying()) effect->stop();
  if (!effect->isPlaying()) effect->play();
}

constexpr float SavePos::kRestScale;

void SavePos::onFrame() {
  // Every ball clears the front ball's growing flag in every frame. The flag only matters to the
  // front ball's own pulse below, so the front ball clearing its own flag before its pulse gives
  // the same sizes, without every one of a large crowd looking up another ball's component.
  const ObjectList& crowd = BallListState::staticBallList;
  if (crowd && !crowd->empty() && crowd->front() == &object()) increaseSize = false;

  engine::SceneObject* body = object().child(0);
  if (!body) {
    if (!increaseSize) sleepFrameSteps();
    return;
  }
  const float dt = engine().time().deltaTime();
  engine::Vec3 s = body->localScale();
  if (s.x <= kGrowUntil && increaseSize) {
    body->setLocalScale({s.x + dt, s.y + dt, s.z + dt});
  } else if (s.x >= kGrowUntil) {
    increaseSize = false;
  }
  if (increaseSize) return;
  s = body->localScale();
  if (s.x > kRestScale) {
    const float d = kShrinkRate * dt;
    body->setLocalScale({s.x - d, s.y - d, s.z - d});
  } else if (s.x < kRestScale) {
    body->setLocalScale({kRestScale, kRestScale, kRestScale});
  } else {
    sleepFrameSteps();  // at rest: nothing changes until the ball grows again
  }
}

}  // namespace crowdhop
