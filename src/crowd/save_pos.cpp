// SavePos: trail sampling, the platform-contact marker, the gate effect replay and the size pulse
// of a crowd ball.
#include "crowd/save_pos.hpp"

#include <typeinfo>

#include "common/helpers.hpp"
#include "crowd/size_pulse.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {
namespace {

constexpr float kCollideBounceSeconds = 0.15f;

}  // namespace

// One per crowd ball: it stays in the small-object slab's 80-byte class.
static_assert(sizeof(SavePos) <= 80);

// Crowd balls carry a SavePos as their only component, so an exact type test finds it without a
// dynamic_cast per ball; anything else falls back to the general search.
SavePosData* savePosOf(const engine::SceneObject& ball) {
  engine::Component* c = ball.firstComponent();
  if (c && typeid(*c) == typeid(SavePos)) [[likely]]
    return static_cast<SavePos*>(c);
  return ball.getComponent<SavePosData>();
}

SavePos::~SavePos() {
  if (pulseSlot_ < kResting) object().scene().framePass<SizePulse>().leave(*this);
}

void SavePos::joinPulse() {
  if (pulseSlot_ == kResting) object().scene().framePass<SizePulse>().join(*this);
}

// Before its first frame the ball joins nothing yet: its first-frame step sets the flag again and
// joins the pulse then.
void SavePos::startGrowing() {
  increaseSize = true;
  joinPulse();
}

void SavePos::onFirstFrame() {
  increaseSize = true;
  savePos = object().position();
  savePostToFollow = 0;
  startRoutine(SavePosAtInterval());
  if (pulseSlot_ == kNotStarted) pulseSlot_ = kResting;
  joinPulse();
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

}  // namespace crowdhop
