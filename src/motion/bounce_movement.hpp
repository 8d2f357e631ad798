// BounceMovement: the leader ball. It turns the first finger's sideways drag into a target x and
// steers towards it every physics step, launches itself onto the next platform of the track at
// every platform contact, stops at the finish or on game over, and reports a fall into a "Lose"
// volume. Its physics step also drives the crowd's follower chain.
#pragma once

#include <cstdint>
#include <vector>

#include "common/lists.hpp"
#include "engine/math.hpp"
#include "engine/physics.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide fields (the track list, `stopFollow`, `canMove`) are in BounceMovementState.
class BounceMovement : public BounceMovementState {
 public:
  // The follower chain cannot move a crowd without the level designers' `followSpeed`, so a
  // leader is never made without one. Their other values, which no step reads, start at zero.
  explicit BounceMovement(float speed) : followSpeed(speed) {}

  int32_t partNumber = 0;
  float Xboundary = 0.0f;
  engine::Vec3 _prevMousePosition;
  engine::Vec3 prevTouchPosition;
  engine::RigidBody* ballRB = nullptr;
  float ZcamPosFromBall = 0.0f;
  float sensitivity = 0.0f;
  ObjectList platformList = newList<engine::SceneObject*>();
  int32_t nextTarget = 0;
  float followSpeed;  // distance per physics step
  engine::Vec3 startTouchPos;
  int32_t currentSceneIndex = 0;
  bool isHit = false;
  engine::Vec3 prevTouchPosCam;
  engine::Vec3 distance;
  bool touchScreen = false;
  bool fall = false;

  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onContact(const engine::Contact& contact) override;
  void onTriggerEnter(const engine::Collider& other) override;

  // The launch velocity that carries the ball from where it is to `to` in `reachTime` seconds
  // under the physics gravity.
  engine::Vec3 Velocity(engine::Vec3 to, float reachTime) const;

 private:
  void BounceMovementTouch();
  void steer();
  void followerChain();

  // What the chain found when it last looked at a crowd ball's object. While the scene's
  // revision stays the same, the ball in that place of the list still has this position slot,
  // this SavePos (whose trail head is kept here) and the tag the chain gave it, so the chain
  // moves it without its object or its SavePos.
  struct ChainLink {
    engine::SceneObject* ball = nullptr;
    engine::Vec3* position = nullptr;  // nullptr: moved through its object
    TrailHead* trail = nullptr;        // nullptr: the ball carries no SavePos
  };
  static ChainLink linkTo(engine::SceneObject& ball);
  std::vector<ChainLink> links_;
  uint64_t linksRevision_ = 0;
};

}  // namespace crowdhop
