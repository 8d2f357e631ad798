// BounceMovement: the leader ball and the crowd's follower chain.
#include "motion/bounce_movement.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

constexpr float kPixelsPerUnit = 50.0f;  // screen pixels of drag per world unit of steering
constexpr float kSteerStep = 0.5f;       // world units per physics step
constexpr float kBounceTime = 0.6f;      // seconds of flight from one platform to the next
constexpr float kCatchUpStep = 0.65f;    // front ball, and followers while the crowd is thinned
constexpr float kArrivedSqr = 1e-5f * 1e-5f;

// Tags are rewritten every step; leaving an unchanged one alone keeps that memory clean.
inline void retag(engine::SceneObject& o, const engine::Tag& tag) {
  if (!o.compareTag(tag)) o.setTag(tag);
}

// The chain is bound by memory: each ball's link, position and trail head (its object and
// SavePos, when it must look at them) miss the cache once per step. The list names them well
// ahead, so asking for them a few balls early overlaps those misses.
constexpr size_t kPrefetchObjects = 12;
constexpr size_t kPrefetchComponents = 6;
// Links name what comes next without a read of the ball: asked for further ahead (16 balls took the
// chain at a million balls from 3.5 to 3.2 ms; 48 gave no more).
constexpr size_t kPrefetchLinks = 16;
// Both ends of an object: a ball's fields may straddle two cache lines. Objects are written,
// components mostly only read.
inline void prefetchForWrite(const void* p, size_t bytes) {
  const auto* b = static_cast<const char*>(p);
  __builtin_prefetch(b, 1);
  __builtin_prefetch(b + bytes - 1, 1);
}
inline void prefetchForRead(const void* p, size_t bytes) {
  const auto* b = static_cast<const char*>(p);
  __builtin_prefetch(b, 0);
  __builtin_prefetch(b + bytes - 1, 0);
}

}  // namespace

void BounceMovement::onCreate() {
  touchScreen = false;
  fall = false;
  canMove = false;
  stopFollow = false;
  _prevMousePosition = engine::Vec3::zero();
  prevTouchPosCam = engine::Vec3::zero();
  startTouchPos = engine::Vec3::zero();
  currentSceneIndex = engine().scenes().activeSceneIndex();
  nextTarget = 0;
  // The very list object, so the track generator's appends land in the leader's view too.
  platformStaticList = platformList;
  ballRB = object().rigidBody();
  isHit = false;
}

void BounceMovement::onFrame() {
  platformList = platformStaticList;
  if (SceneManagementState::toogleGameOverCanvas) {
    object().setTag(tags::untagged());
    stopFollow = true;
  }
  // A fallen ball keeps falling out of view instead of hanging in the air.
  if (stopFollow && !fall && ballRB) ballRB->freezeAll = true;
  if (!SceneManagementState::toogleVictoryCanvas && !stopFollow) BounceMovementTouch();
}

void BounceMovement::BounceMovementTouch() {
  engine::Input& input = engine().input();
  if (input.touchCount() == 0) return;
  const engine::Touch& touch = input.touch(0);
  using Phase = engine::TouchPhase;
  if (touch.phase == Phase::Began) {
    prevTouchPosition = {touch.position.x, touch.position.y, 0.0f};
    engine().log().line(vectorText(prevTouchPosition));
    touchScreen = true;
  } else if ((touch.phase == Phase::Moved || touch.phase == Phase::Stationary) && touchScreen) {
    distance = {touch.position.x - prevTouchPosition.x, touch.position.y - prevTouchPosition.y,
                0.0f};
  } else if (touch.phase == Phase::Ended) {
    touchScreen = false;
  }
}

void BounceMovement::onPhysicsStep() {
  if (!SceneManagementState::toogleVictoryCanvas && !stopFollow) steer();
  followerChain();
}

void BounceMovement::steer() {
  if (!touchScreen) return;
  const engine::Vec3 p = object().position();
  const engine::Vec3 target{distance.x / kPixelsPerUnit, p.y, p.z};
  object().setPosition(moveTowards(p, target, kSteerStep));
}

BounceMovement::ChainLink BounceMovement::linkTo(engine::SceneObject& ball) {
  SavePosData* s = savePosOf(ball);
  return ChainLink{&ball, ball.directPosition(), s ? &s->trailHead() : nullptr};
}

void BounceMovement::followerChain() {
  const ObjectList& crowd = BallListState::staticBallList;
  if (!crowd || crowd->empty()) return;
  const bool catchUp =
      SceneManagementState::toogleGameOverCanvas || SpawnBallOnCollisionData::decreaseInProgress;
  const float step = catchUp ? kCatchUpStep : followSpeed;
  const engine::Tag ballTag = tags::ball();
  const engine::Tag followTag = tags::ballFollow();
  const std::vector<engine::SceneObject*>& balls = *crowd;
  engine::Scene& scene = object().scene();
  // The links of the last step hold while nothing in the scene has changed since: every
  // follower then still carries the follower tag the chain gave it, and its position and
  // SavePos are where they were. Before the first step there are no links, so no ball matches.
  const bool known = linksRevision_ == scene.revision();

  engine::SceneObject& front = *balls[0];
  front.setPosition(moveTowards(front.position(), object().position(), kCatchUpStep));
  if (!SpawnBallOnCollisionData::decreaseInProgress) retag(front, ballTag);

  // What a follower heads for is the trail head of the ball ahead. Nothing a follower's move does
  // changes the crowd list (a re-tag only counts as a change of the scene), so the size read here
  // is the size before every ball.
  const SavePosData* frontSavePos = savePosOf(front);
  TrailHead* ahead = frontSavePos ? &frontSavePos->trailHead() : nullptr;
  const size_t n = balls.size();
  if (links_.size() < n) links_.resize(n);
  engine::SceneObject* const* list = balls.data();
  ChainLink* links = links_.data();
  for (size_t i = 1; i < n; ++i) {
    if (known) {
      // Past the end it asks again for the last one: a hint costs less than a test.
      const ChainLink& soon = links[std::min(i + kPrefetchLinks, n - 1)];
      if (soon.trail) prefetchForRead(soon.trail, sizeof(TrailHead));
      __builtin_prefetch(soon.position, 1);
    } else {
      if (i + kPrefetchObjects < n)
        prefetchForWrite(list[i + kPrefetchObjects], sizeof(engine::SceneObject));
      if (i + kPrefetchComponents < n) {
        const engine::SceneObject& soon = *list[i + kPrefetchComponents];
        if (const engine::Component* c = soon.firstComponent())
          prefetchForRead(c, sizeof(SavePosData));           // its trail head is found through it
        __builtin_prefetch(soon.localPositionAddress(), 1);  // kept beside the crowd's spheres
      }
    }
    engine::SceneObject& ball = *list[i];
    ChainLink& link = links[i];
    if (!known || link.ball != &ball) [[unlikely]] {
      retag(ball, followTag);
      link = linkTo(ball);
    }
    if (ahead) [[likely]] {
      const bool bounce = ahead->collideBounce;
      const engine::Vec3 target = bounce ? ahead->savePosCollide : ahead->savePos;
      engine::Vec3 p;
      if (link.position) [[likely]] {
        p = moveTowards(*link.position, target, step);
        *link.position = p;
      } else {
        p = moveTowards(ball.position(), target, step);
        ball.setPosition(p);
      }
      if (bounce && engine::sqrMagnitude(p - target) < kArrivedSqr) ahead->collideBounce = false;
    }
    ahead = link.trail;
  }
  // After this step's own re-tags: they are what the links say.
  links_.resize(n);
  linksRevision_ = scene.revision();
}

void BounceMovement::onContact(const engine::Contact& contact) {
  if (contact.otherTag == tags::platform()) {
    const ObjectList& track = platformStaticList;
    const int32_t count = track ? static_cast<int32_t>(track->size()) : 0;
    if (nextTarget >= count - 1) return;
    isHit = true;
    ++nextTarget;
    const engine::SceneObject* p = (*track)[static_cast<size_t>(nextTarget)];
    const engine::Vec3 at = p->position();
    const engine::Vec3 landing =
        engine::Vec3{object().position().x, at.y, at.z} + engine::Vec3::up() * p->localScale().y;
    if (ballRB) ballRB->velocity = Velocity(landing, kBounceTime);
    isHit = false;
  }
  if (contact.otherTag == tags::finish()) stopFollow = true;
}

void BounceMovement::onTriggerEnter(const engine::Collider& other) {
  if (other.tag() != tags::lose()) return;
  CameraMoveState::stopFollow = true;
  fall = true;
  SceneManagementState::toogleGameOverCanvas = true;
  SceneManagementState::toogleVictoryCanvas = false;
}

engine::Vec3 BounceMovement::Velocity(engine::Vec3 to, float reachTime) const {
  const engine::Vec3 from = object().position();
  const float g = engine::length(engine().physics().gravity());
  const float k = (g * 0.5f) * reachTime;
  return (to - from) / reachTime + engine::Vec3::up() * k;
}

}  // namespace crowdhop
