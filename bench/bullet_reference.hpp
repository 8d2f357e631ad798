// Bullet Physics stand-ins for the crowd contact benchmark: finds the same "began" sphere-box
// contacts as our crowd physics, so one step of ours can be timed against Bullet doing that work.
// Independent of the engine; the classes only exist when the build found Bullet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace crowdhop::bench {

struct F3 {
  float x, y, z;
};

// Axis-aligned static box.
struct RefBox {
  F3 center;
  F3 halfExtents;
};

struct BeganContact {
  uint32_t sphere;
  uint32_t box;
};

#ifdef CROWDHOP_HAVE_BULLET

// A sphere touches a box when the distance from its centre to the box's closest point is <= the
// radius; exactly touching counts, as in our engine.
class BulletContactReference {
 public:
  BulletContactReference(const std::vector<RefBox>& boxes, size_t sphereCount, float radius);
  ~BulletContactReference();
  BulletContactReference(const BulletContactReference&) = delete;
  BulletContactReference& operator=(const BulletContactReference&) = delete;

  // Teleports every sphere to positions[i] (sphereCount of them), finds every sphere-box pair that
  // touches now, and appends to `began` the pairs that touch now but did not touch in the previous
  // call, sorted by (sphere, box). A pair is reported once until the two separate.
  void step(const F3* positions, std::vector<BeganContact>& began);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The same contacts found the way a Bullet user would ask for them: the boxes are static objects
// of a btCollisionWorld, and each sphere is one btCollisionWorld::contactTest of a kinematic
// sphere object against that world. Same touch rule and began semantics as above.
class BulletContactTestReference {
 public:
  BulletContactTestReference(const std::vector<RefBox>& boxes, size_t sphereCount, float radius);
  ~BulletContactTestReference();
  BulletContactTestReference(const BulletContactTestReference&) = delete;
  BulletContactTestReference& operator=(const BulletContactTestReference&) = delete;

  // As BulletContactReference::step.
  void step(const F3* positions, std::vector<BeganContact>& began);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The same contacts found the way a Bullet user keeps a crowd: one btCollisionWorld on a
// btDbvtBroadphase holding the boxes as static objects and every sphere as a kinematic object of
// its own (a filter group that pairs with the boxes only), each sphere moved by its transform,
// the world stepped by performDiscreteCollisionDetection, and what touches read from the
// dispatcher's contact manifolds. Same touch rule and began semantics as above.
class BulletWorldReference {
 public:
  BulletWorldReference(const std::vector<RefBox>& boxes, size_t sphereCount, float radius);
  ~BulletWorldReference();
  BulletWorldReference(const BulletWorldReference&) = delete;
  BulletWorldReference& operator=(const BulletWorldReference&) = delete;

  // As BulletContactReference::step.
  void step(const F3* positions, std::vector<BeganContact>& began);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // CROWDHOP_HAVE_BULLET

}  // namespace crowdhop::bench
