// SpawnBallOnCollision: gate behaviour (multiply, subtract, neutral sound, finish counting).
#include "crowd/spawn_ball_on_collision.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

// Turns a ball's landing on a platform into a change of the crowd, a sound or a point. The first
// frame settles the multiplier and its label; after that a contact is decided by the other
// object's tag and the multiplier. Multiplying finishes within the contact, while subtracting is a
// routine that hides balls over several waits and drops their entries at the end. Both edit the
// one shared list behind staticBallList, so its size can change between those waits.
constexpr size_t kClipNeutral = 0;
constexpr size_t kClipMultiply = 1;
constexpr size_t kClipSubtract = 2;
constexpr float kSplatHeight = 0.6f;
constexpr float kSplatSpread = 1.5f;
constexpr float kPassSeconds = 0.005f;

// The platform's surface object (child 1 of child 0), whose height places the splats.
engine::SceneObject* surfaceOf(const engine::SceneObject& platform) {
  engine::SceneObject* model = platform.child(0);
  return model ? model->child(1) : nullptr;
}

float surfaceHeight(const engine::SceneObject& platform) {
  const engine::SceneObject* surface = surfaceOf(platform);
  return surface ? surface->position().y : platform.position().y;
}

// Hidden, not destroyed: the ball stays in the scene without a body to see or touch.
void hideBall(engine::SceneObject& ball) {
  if (engine::SceneObject* body = ball.child(0))
    if (auto* mesh = body->getComponent<engine::MeshRenderer>()) mesh->enabled = false;
  if (engine::SphereCollider* sphere = ball.sphereCollider())
    ball.engine().physics().setEnabled(*sphere, false);
}

}  // namespace

void SpawnBallOnCollision::onFirstFrame() {
  if (uiCount) uiCount->setActive(false);
  decreaseInProgress = false;
  currentSceneIndex = engine().scenes().activeSceneIndex();
  audioSource = object().getComponent<engine::SoundEmitter>();

  if (!fixedMultiplierOrSubstract) {
    if (substractOn) {
      if (multiplierText) multiplierText->font = outlineRedText;
    } else if (multiplierOn) {
      if (multiplierText) multiplierText->font = outlineGreenText;
    } else {
      multiplier = 1;  // neither multiplies nor subtracts: neutral whatever it holds
    }
  }

  // Without a label the adjustment below is skipped too, so such a gate may keep a 0 or -1.
  if (!multiplierText) return;
  if (multiplier >= 2) {
    multiplierText->text = "X " + intText(multiplier);
  } else if (multiplier <= -2) {
    multiplierText->text = intText(multiplier);
  } else {
    // 1, and 0 or -1, which would show a gate that does nothing useful: a blank neutral gate.
    // Not `= " "`: g++ 12 at -O3 warns falsely (-Wrestrict) on assigning that literal here.
    multiplierText->text.assign(1, ' ');
    multiplier = 1;
  }
}

void SpawnBallOnCollision::onFrame() {
  if (object().compareTag(tags::finish()) && uiCountText)
    uiCountText->text = intText(SceneManagementState::totalScore);
}

void SpawnBallOnCollision::onContact(const engine::Contact& contact) {
  const engine::Tag tag = contact.otherTag;
  const bool finish = object().compareTag(tags::finish());

  if (tag == tags::ball()) {
    if (multiplier == 1) {
      playClip(kClipNeutral);
    } else if (multiplier >= 2) {
      playClip(kClipMultiply);
      multiply();
    } else if (multiplier <= -1) {
      playClip(kClipSubtract);
      startRoutine(delayDecrease(contact));
    }
    // Scoring does not depend on the multiplier. The front ball also brings up the counter;
    // followers, in the branch below, only add their point and the sound.
    if (finish) {
      ++SceneManagementState::totalScore;
      playClip(kClipNeutral);
      engine().log().line(intText(SceneManagementState::totalScore));
      if (uiCount) uiCount->setActive(true);
    }
  } else if (tag == tags::ballFollow() && finish) {
    ++SceneManagementState::totalScore;
    playClip(kClipNeutral);
    engine().log().line(intText(SceneManagementState::totalScore));
  }
}

void SpawnBallOnCollision::multiply() {
  const ObjectList& crowd = BallList::staticBallList;
  if (!crowd || crowd->empty() || !ballPrefab || !*ballPrefab) return;
  // 64-bit arithmetic keeps the product from overflowing. With 5 balls and a multiplier of 3, n is
  // 15 - 5 = 10, so the list ends at 15.
  const auto c = static_cast<int64_t>(crowd->size());
  const int64_t n = c * multiplier - c;
  // Read before the loop, because back() becomes a new ball with each push; the new balls share
  // this one starting point.
  const engine::Vec3 tail = crowd->back()->position();
  crowd->reserve(crowd->size() + static_cast<size_t>(n));
  engine::Scene& scene = engine().scene();
  for (int64_t i = 0; i < n; ++i) {
    engine::SceneObject& ball = scene.instantiate(*ballPrefab, tail, engine::Quat::identity());
    if (auto* s = ball.getComponent<SavePos>()) s->startGrowing();
    crowd->push_back(&ball);
  }
}

// The contact is taken by value: the routine outlives the call to onContact, whose reference may
// be gone after the first wait.
engine::Routine SpawnBallOnCollision::delayDecrease(engine::Contact contact) {
  decreaseInProgress = true;
  const engine::Vec3 particlePos{contact.otherPosition.x, surfaceHeight(object()) + kSplatHeight,
                                 contact.otherPosition.z};

  const auto crowdSize = [] {
    const ObjectList& crowd = BallList::staticBallList;
    return crowd ? static_cast<int64_t>(crowd->size()) : int64_t{0};
  };
  // A gate cannot take more than there is: with 3 balls and -5 the multiplier itself becomes -3,
  // which the erase below uses, and k is 3. An empty crowd gives 0 and no passes.
  if (std::abs(static_cast<int64_t>(multiplier)) > crowdSize())
    multiplier = -static_cast<int32_t>(crowdSize());
  const int64_t k = std::abs(static_cast<int64_t>(multiplier));

  // Counts back from the tail: with 10 balls and -3 it hides indices 9, 8 and 7. The loop itself
  // removes no entries, so the offsets hold while nothing else changes the list.
  for (int64_t i = -1; i >= -k; --i) {
    const int64_t s = crowdSize();
    if (s == 0) break;
    // True when the subtraction would leave nobody: the camera and the bounce are told to stop
    // following before this pass hides its ball.
    if (s + multiplier <= 0) {
      CameraMoveState::stopFollow = true;
      BounceMovementState::stopFollow = true;
    }
    // Another subtraction running at the same time may have shortened the crowd below the ball
    // this pass would hide: the pass has nothing to hide and is skipped.
    const int64_t index = s + i;
    if (index < 0) continue;
    hideBall(*(*BallList::staticBallList)[static_cast<size_t>(index)]);
    if (splatParticlePrefab && *splatParticlePrefab) {
      engine::Random& random = engine().random();
      const float rx = random.range(-kSplatSpread, kSplatSpread);
      const float rz = random.range(-kSplatSpread, kSplatSpread);
      engine().scene().instantiate(
          *splatParticlePrefab,
          {particlePos.x + rx, surfaceHeight(object()) + kSplatHeight, particlePos.z + rz},
          engine::Quat::identity());
    }
    // The crowd can change during this wait, which is why each pass asks for its size anew.
    co_await engine::waitSeconds(kPassSeconds);
  }

  if (const ObjectList& crowd = BallList::staticBallList) {
    const int64_t s = static_cast<int64_t>(crowd->size());
    // With 10 balls and -3, start is 7 and end 10, the same three entries hidden above. If the
    // list has shrunk to 2, start is -1 and the whole crowd is cleared.
    const int64_t start = s + multiplier;
    if (start < 0) {
      crowd->clear();
    } else {
      const int64_t end = std::min(start + k, s);
      crowd->erase(crowd->begin() + start, crowd->begin() + end);
    }
  }
  decreaseInProgress = false;
}

void SpawnBallOnCollision::playClip(size_t index) {
  // A missing emitter, a short clip list or an empty slot means silence, not an error.
  if (!audioSource || index >= audioClips.size() || !audioClips[index]) return;
  audioSource->playOneShot(*audioClips[index], audioClipsVolume);
}

}  // namespace crowdhop
