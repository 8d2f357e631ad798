// Bullet Physics stand-ins for the crowd contact benchmark (see bullet_reference.hpp).
//
// Three routes to "which spheres touch which static boxes", from the one a Bullet user takes to
// the fastest we could assemble from Bullet's parts:
//   - BulletWorldReference: a btCollisionWorld on a btDbvtBroadphase, the spheres kinematic
//     collision objects moved by their transforms, performDiscreteCollisionDetection, then the
//     manifolds read. Every teleported sphere is refitted in the broadphase tree and collided
//     against it, other spheres included: a crowd's spheres overlap each other's bounds by the
//     hundred, and the filter groups drop those pairs only after the tree has found them. Then
//     the pair cache, an algorithm and a manifold per touching pair.
//   - BulletContactTestReference: btCollisionWorld::contactTest per sphere against a world
//     holding only the boxes, one sphere object moved to every ball. The dispatcher creates an
//     algorithm and a manifold per pair.
//   - BulletContactReference (the kernel): the boxes in a btDbvt (Bullet's dynamic AABB tree,
//     traversed by inline header code), each sphere querying it once, and every candidate box
//     through btSphereBoxCollisionAlgorithm::getSphereDistance, Bullet's dedicated sphere-box
//     test. Nothing is allocated or dispatched per sphere or per pair.
// btDefaultCollisionConfiguration sends sphere-box pairs to GJK; the two routes through a world
// register Bullet's own sphere-box algorithm, as a user who cares for speed would. Measured on
// earlier scenes (46 boxes, one core): contactPairTest per sphere and box ~4500 ns per sphere (a
// full dispatch for each box); btDbvtBroadphase::aabbTest plus getSphereDistance ~37 ns (two
// trees, two virtual calls per candidate inside the library).
#ifdef CROWDHOP_HAVE_BULLET

#include "bullet_reference.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace crowdhop::bench {
namespace {

// Bullet's sphere-box test treats a box as its inner box grown by the collision margin, i.e. with
// rounded edges and corners, and btBoxShape's default margin is carved out of the given extents.
// A zero margin makes the shape the exact box. The extents are set again afterwards because
// setMargin() subtracts and re-adds the old margin, which can round them off by an ulp.
std::unique_ptr<btBoxShape> makeExactBox(const btVector3& halfExtents) {
  auto shape = std::make_unique<btBoxShape>(halfExtents);
  shape->setMargin(0);
  shape->setImplicitShapeDimensions(halfExtents);
  return shape;
}

// The query box is padded so that rounding in the tree's AABB arithmetic (which differs from the
// box-local arithmetic of the exact test) can never drop a touching box; the exact test alone
// decides. Covers coordinates up to tens of thousands of units.
constexpr float kQueryPadding = 1.0f / 64.0f;

btVector3 toBullet(const F3& v) {
  return {v.x, v.y, v.z};
}

uint64_t pairKey(uint32_t sphere, uint32_t box) {
  return (uint64_t{sphere} << 32) | box;
}

// Collects the boxes touching one sphere into `touching` as pair keys.
class TouchCollector final : public btDbvt::ICollide {
 public:
  using btDbvt::ICollide::Process;

  void Process(const btDbvtNode* leaf) override {
    // Wrappers are stack-only objects in Bullet; building one is a few stores.
    const auto* object = static_cast<const btCollisionObject*>(leaf->data);
    const btCollisionObjectWrapper box(nullptr, object->getCollisionShape(), object,
                                       object->getWorldTransform(), -1, -1);
    btVector3 pointOnBox;
    btVector3 normal;
    btScalar depth = 0;
    // With a zero contact distance (and zero box margin) this returns true exactly when the
    // squared distance from the centre to the closest box point is <= radius^2, computed as our
    // engine does it (box-local offset, clamp, x*x + y*y + z*z), so the two agree bit for bit on
    // axis-aligned boxes. Its depth output (sqrt(dist^2) - radius) is not used: for radii whose
    // square rounds it can be a hair above zero for a touching pair. Contact manifolds have the
    // same trap, plus a positive breaking threshold (0.02) that admits separated pairs, so their
    // points need a "distance <= 0" filter.
    if (algorithm->getSphereDistance(&box, pointOnBox, normal, depth, centre, radius, 0)) {
      touching->push_back(pairKey(sphere, static_cast<uint32_t>(object->getUserIndex())));
    }
  }

  btSphereBoxCollisionAlgorithm* algorithm = nullptr;
  std::vector<uint64_t>* touching = nullptr;
  btVector3 centre{0, 0, 0};
  btScalar radius = 0;
  uint32_t sphere = 0;
};

// Both lists are sorted: a merge walk finds the pairs that touch now but did not before.
void appendBegan(const std::vector<uint64_t>& previous, const std::vector<uint64_t>& current,
                 std::vector<BeganContact>& began) {
  auto previousIt = previous.begin();
  for (const uint64_t key : current) {
    while (previousIt != previous.end() && *previousIt < key) ++previousIt;
    if (previousIt == previous.end() || *previousIt != key) {
      began.push_back({static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
    }
  }
}

}  // namespace

struct BulletContactReference::Impl {
  Impl(const std::vector<RefBox>& boxes, size_t count, float sphereRadius)
      : sphereCount(count), radius(sphereRadius), sphereShape(sphereRadius) {
    boxShapes.reserve(boxes.size());
    boxObjects.reserve(boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
      const btVector3 centre = toBullet(boxes[b].center);
      const btVector3 halfExtents = toBullet(boxes[b].halfExtents);
      auto& shape = boxShapes.emplace_back(makeExactBox(halfExtents));
      auto& object = boxObjects.emplace_back(std::make_unique<btCollisionObject>());
      object->setCollisionShape(shape.get());
      object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      object->getWorldTransform().setIdentity();
      object->getWorldTransform().setOrigin(centre);
      object->setUserIndex(static_cast<int>(b));
      tree.insert(btDbvtVolume::FromCE(centre, halfExtents), object.get());
    }
    tree.optimizeTopDown();

    // One sphere-box algorithm instance, built the way Bullet's dispatcher builds it, serves every
    // pair: getSphereDistance reads only the box wrapper and the arguments.
    sphereObject.setCollisionShape(&sphereShape);
    if (!boxObjects.empty()) {
      const btCollisionObject& firstBox = *boxObjects.front();
      const btCollisionObjectWrapper sphereWrapper(nullptr, &sphereShape, &sphereObject,
                                                   sphereObject.getWorldTransform(), -1, -1);
      const btCollisionObjectWrapper boxWrapper(nullptr, firstBox.getCollisionShape(), &firstBox,
                                                firstBox.getWorldTransform(), -1, -1);
      btCollisionAlgorithmConstructionInfo info(&dispatcher, 0);
      btSphereBoxCollisionAlgorithm::CreateFunc create;
      algorithm = static_cast<btSphereBoxCollisionAlgorithm*>(
          create.CreateCollisionAlgorithm(info, &sphereWrapper, &boxWrapper));
    }
    collector.algorithm = algorithm;
    collector.touching = &current;
    collector.radius = radius;
  }

  ~Impl() {
    if (algorithm != nullptr) {
      algorithm->~btSphereBoxCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(algorithm);
    }
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void step(const F3* positions, std::vector<BeganContact>& began) {
    current.clear();
    if (algorithm != nullptr) {
      const btScalar queryHalfSize = radius + kQueryPadding;
      for (size_t i = 0; i < sphereCount; ++i) {
        const size_t first = current.size();
        collector.centre = toBullet(positions[i]);
        collector.sphere = static_cast<uint32_t>(i);
        tree.collideTV(tree.m_root, btDbvtVolume::FromCR(collector.centre, queryHalfSize),
                       collector);
        // The tree reports boxes in its own order.
        std::sort(current.begin() + static_cast<std::ptrdiff_t>(first), current.end());
      }
    }

    appendBegan(previous, current, began);
    std::swap(previous, current);
  }

  size_t sphereCount;
  btScalar radius;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btSphereShape sphereShape;
  btCollisionObject sphereObject;
  std::vector<std::unique_ptr<btBoxShape>> boxShapes;
  std::vector<std::unique_ptr<btCollisionObject>> boxObjects;
  btDbvt tree;
  btSphereBoxCollisionAlgorithm* algorithm = nullptr;
  TouchCollector collector;
  std::vector<uint64_t> previous;
  std::vector<uint64_t> current;
};

BulletContactReference::BulletContactReference(const std::vector<RefBox>& boxes, size_t sphereCount,
                                               float radius)
    : impl_(std::make_unique<Impl>(boxes, sphereCount, radius)) {}

BulletContactReference::~BulletContactReference() = default;

void BulletContactReference::step(const F3* positions, std::vector<BeganContact>& began) {
  impl_->step(positions, began);
}

namespace {

// Keeps the boxes touching the sphere of one contactTest. Bullet reports pairs up to its contact
// breaking threshold (0.02) apart, so only points at distance <= 0 count as touching.
// The track's boxes as static objects of a collision world, each with its box's index as its
// user index. The world must go before them: its destructor still reads them.
struct StaticBoxes {
  void addTo(btCollisionWorld& world, const std::vector<RefBox>& boxes, int pairsWith) {
    shapes.reserve(boxes.size());
    objects.reserve(boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
      auto& shape = shapes.emplace_back(makeExactBox(toBullet(boxes[b].halfExtents)));
      auto& object = objects.emplace_back(std::make_unique<btCollisionObject>());
      object->setCollisionShape(shape.get());
      object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      object->getWorldTransform().setIdentity();
      object->getWorldTransform().setOrigin(toBullet(boxes[b].center));
      object->setUserIndex(static_cast<int>(b));
      world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter, pairsWith);
    }
  }

  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

struct TouchCallback final : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                           const btCollisionObjectWrapper* second, int, int) override {
    if (point.getDistance() <= 0) {
      const btCollisionObject* box = first->getCollisionObject() == sphereObject
                                         ? second->getCollisionObject()
                                         : first->getCollisionObject();
      touching->push_back(pairKey(sphere, static_cast<uint32_t>(box->getUserIndex())));
    }
    return 0;
  }

  const btCollisionObject* sphereObject = nullptr;
  std::vector<uint64_t>* touching = nullptr;
  uint32_t sphere = 0;
};

}  // namespace

struct BulletContactTestReference::Impl {
  Impl(const std::vector<RefBox>& boxes, size_t count, float radius)
      : sphereCount(count), sphereShape(radius) {
    // btDefaultCollisionConfiguration sends sphere-box pairs to GJK; its own sphere-box
    // algorithm has to be registered, for contact tests (closest points) as well as for pairs.
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           &sphereBoxCreate);
    dispatcher.registerClosestPointsCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                               &sphereBoxCreate);
    trackBoxes.addTo(world, boxes, btBroadphaseProxy::AllFilter);
    // The broadphase keeps exact box bounds when an object is added; refreshing them pads each by
    // the contact breaking threshold, as a simulation step would, so that rounding in the AABB
    // test can never drop a touching box and the exact test alone decides.
    world.updateAabbs();

    // The sphere is never added to the world: contactTest needs only the object. One object
    // moved to every ball beats an object per ball (35 against 37-44 ns per ball, worst at
    // 100,000, where the objects no longer fit in cache).
    sphereObject.setCollisionShape(&sphereShape);
    sphereObject.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    sphereObject.getWorldTransform().setIdentity();
    callback.sphereObject = &sphereObject;
    callback.touching = &current;
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void step(const F3* positions, std::vector<BeganContact>& began) {
    current.clear();
    for (size_t i = 0; i < sphereCount; ++i) {
      const size_t first = current.size();
      sphereObject.getWorldTransform().setOrigin(toBullet(positions[i]));
      callback.sphere = static_cast<uint32_t>(i);
      world.contactTest(&sphereObject, callback);
      // The broadphase reports boxes in its own order.
      std::sort(current.begin() + static_cast<std::ptrdiff_t>(first), current.end());
    }
    appendBegan(previous, current, began);
    std::swap(previous, current);
  }

  size_t sphereCount;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBoxCreate;
  btDbvtBroadphase broadphase;
  btSphereShape sphereShape;
  StaticBoxes trackBoxes;
  // After the objects it holds: its destructor still reads them.
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btCollisionObject sphereObject;
  TouchCallback callback;
  std::vector<uint64_t> previous;
  std::vector<uint64_t> current;
};

BulletContactTestReference::BulletContactTestReference(const std::vector<RefBox>& boxes,
                                                       size_t sphereCount, float radius)
    : impl_(std::make_unique<Impl>(boxes, sphereCount, radius)) {}

BulletContactTestReference::~BulletContactTestReference() = default;

void BulletContactTestReference::step(const F3* positions, std::vector<BeganContact>& began) {
  impl_->step(positions, began);
}

namespace {

// Spheres pair with the boxes and not with one another, as the crowd's layer does.
constexpr int kSphereGroup = btBroadphaseProxy::CharacterFilter;

}  // namespace

struct BulletWorldReference::Impl {
  Impl(const std::vector<RefBox>& boxes, size_t count, float radius)
      : sphereCount(count), sphereShape(radius) {
    // Both orders of the pair: the pair cache puts either object first.
    swappedSphereBoxCreate.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           &sphereBoxCreate);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                           &swappedSphereBoxCreate);
    trackBoxes.addTo(world, boxes, kSphereGroup);
    spheres = std::make_unique<btCollisionObject[]>(count);
    for (size_t i = 0; i < count; ++i) {
      btCollisionObject& o = spheres[i];
      o.setCollisionShape(&sphereShape);
      o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      o.setActivationState(DISABLE_DEACTIVATION);
      o.getWorldTransform().setIdentity();
      // Far from the track until the first step places it.
      o.getWorldTransform().setOrigin({0, -1000, 0});
      o.setUserIndex(static_cast<int>(i));
      world.addCollisionObject(&o, kSphereGroup, btBroadphaseProxy::StaticFilter);
    }
    perSphere.resize(count + 1);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void step(const F3* positions, std::vector<BeganContact>& began) {
    for (size_t i = 0; i < sphereCount; ++i)
      spheres[i].getWorldTransform().setOrigin(toBullet(positions[i]));
    world.performDiscreteCollisionDetection();

    // A manifold keeps points up to the contact breaking threshold (0.02) apart, and refreshes
    // the points of earlier steps against the new transforms: the pair touches when one of its
    // points is at distance <= 0.
    touching.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      bool touches = false;
      for (int p = 0; p < manifold->getNumContacts() && !touches; ++p)
        touches = manifold->getContactPoint(p).getDistance() <= 0;
      if (!touches) continue;
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      if (a->getCollisionShape() != &sphereShape) std::swap(a, b);
      touching.push_back(pairKey(static_cast<uint32_t>(a->getUserIndex()),
                                 static_cast<uint32_t>(b->getUserIndex())));
    }
    // The manifolds come in the dispatcher's order: put them in sphere order, a count per sphere
    // and a place for each, then the few spheres touching more than one box by box.
    std::fill(perSphere.begin(), perSphere.end(), 0u);
    for (const uint64_t key : touching) ++perSphere[(key >> 32) + 1];
    for (size_t i = 1; i < perSphere.size(); ++i) perSphere[i] += perSphere[i - 1];
    current.resize(touching.size());
    for (const uint64_t key : touching) current[perSphere[key >> 32]++] = key;
    for (size_t i = 1; i < current.size(); ++i)
      if (current[i] < current[i - 1]) {
        std::sort(current.begin(), current.end());
        break;
      }

    appendBegan(previous, current, began);
    std::swap(previous, current);
  }

  size_t sphereCount;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBoxCreate;
  btSphereBoxCollisionAlgorithm::CreateFunc swappedSphereBoxCreate;
  btDbvtBroadphase broadphase;
  btSphereShape sphereShape;
  StaticBoxes trackBoxes;
  std::unique_ptr<btCollisionObject[]> spheres;
  // After the objects it holds: its destructor still reads them (and takes them out in one
  // pass; removeCollisionObject searches the world's list for each).
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<uint64_t> touching;
  std::vector<uint32_t> perSphere;
  std::vector<uint64_t> previous;
  std::vector<uint64_t> current;
};

BulletWorldReference::BulletWorldReference(const std::vector<RefBox>& boxes, size_t sphereCount,
                                           float radius)
    : impl_(std::make_unique<Impl>(boxes, sphereCount, radius)) {}

BulletWorldReference::~BulletWorldReference() = default;

void BulletWorldReference::step(const F3* positions, std::vector<BeganContact>& began) {
  impl_->step(positions, began);
}

}  // namespace crowdhop::bench

#endif  // CROWDHOP_HAVE_BULLET
