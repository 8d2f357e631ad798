// Purpose-built physics for the game: sphere and box colliders, triggers, collision layers,
// rigid bodies under gravity with a simple impulse response, and begin-contact detection through
// a grid broad phase sized for crowds of 100,000 spheres against a track of boxes.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/check.hpp"
#include "engine/contact.hpp"
#include "engine/math.hpp"
#include "engine/pool.hpp"
#include "engine/tag.hpp"

namespace crowdhop::engine {

class SceneObject;

enum class ColliderKind : uint8_t { Sphere, Box };

struct Collider {
  SceneObject* object = nullptr;
  uint32_t id = 0;
  ColliderKind kind = ColliderKind::Sphere;

  Tag tag() const;
  // Changed through Physics, which keeps a flat copy of what the step reads of every sphere.
  Vec3 center() const { return center_; }  // offset from the object's position, in world units
  bool isTrigger() const { return trigger_; }
  bool enabled() const { return enabled_; }
  int layer() const { return layer_; }

 private:
  friend class Physics;
  // In this order a sphere collider is 32 bytes: its radius takes the base's last four.
  uint8_t layer_ = 0;
  bool enabled_ = true;
  bool trigger_ = false;
  Vec3 center_;
};

struct SphereCollider : Collider {
  float radius() const { return radius_; }  // before the object's scale; set by addSphere

 private:
  friend class Physics;
  float radius_ = 0.5f;
};

struct BoxCollider : Collider {
  Vec3 size() const {
    return size_;
  }  // full extents, scaled by the object's world scale; set by addBox

 private:
  friend class Physics;
  Vec3 size_{1.0f, 1.0f, 1.0f};
};

struct RigidBody {
  SceneObject* object = nullptr;
  Vec3 velocity;
  float mass = 1.0f;
  float bounciness = 0.0f;  // 0: a landing stops the normal motion; 1: perfect bounce
  bool useGravity = true;
  bool freezeAll = false;  // no motion at all while set
};

// Collider ids carry their kind in the top bit so one id space covers spheres and boxes.
constexpr uint32_t kBoxIdBit = 0x80000000u;

class Physics {
 public:
  static constexpr int kLayers = 32;

  Physics();

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g) { gravity_ = g; }
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const { return (masks_[a] >> b) & 1u; }
  // Two shapes touch when they are closer than this (world units).
  static constexpr float kDefaultContactOffset = 1e-3f;
  float contactOffset() const { return contactOffset_; }
  void setContactOffset(float d) {
    contactOffset_ = d > 0.0f ? d : 0.0f;
    ++world_;
  }

  // The object's local position lives in the physics' flat arrays while it carries a sphere.
  SphereCollider& addSphere(SceneObject& object, float radius, int layer = 0);
  // A switched-off collider touches nothing; switching it off while touching counts as separating.
  void setEnabled(Collider& collider, bool enabled);
  void setLayer(Collider& collider, int layer);
  void setTrigger(Collider& collider, bool trigger);
  void setCenter(Collider& collider, Vec3 center);
  // Sets the local position of a sphere's object, as SceneObject::setLocalPosition does, by the
  // sphere's index and without reading the object: for code that moves a whole crowd.
  // `sphere` must be a live sphere's id: the loop that moves a crowd pays for no check in a
  // release build.
  void placeSphere(uint32_t sphere, Vec3 localPosition) {
    CROWDHOP_CHECK(spheres_.live(sphere), "placeSphere needs a live sphere's id");
    positions_[sphere] = localPosition;
  }
  // The same for a run of spheres made one after another: the local positions of spheres
  // `first`, `first` + 1, ... side by side, as many as `count` is set to (at least one; the run
  // ends where the physics' block of spheres does). Written in order, a whole crowd is moved with
  // no lookup per ball. All of them must be live spheres, as for `placeSphere`.
  Vec3* spherePositions(uint32_t first, uint32_t& count) {
    CROWDHOP_CHECK(spheres_.live(first), "spherePositions needs a live sphere's id");
    count = kBlock - first % kBlock;
    return positions_.chunk(first / kBlock) + first % kBlock;
  }
  // Told by the object when its parent, active flag or scale changed.
  void sphereObjectChanged(const SceneObject& object);
  // Told by a box's object, or one of its parents, when its transform or shown flag changed.
  void boxesMoved() { boxesMoved_ = true; }
  BoxCollider& addBox(SceneObject& object, Vec3 size, int layer = 0);
  RigidBody& addBody(SceneObject& object);
  void removeParts(SceneObject& object);

  SphereCollider* sphere(uint32_t index) { return spheres_.get(index); }
  BoxCollider* box(uint32_t index) { return boxes_.get(index); }
  RigidBody* body(uint32_t index) { return bodies_.get(index); }
  Collider* collider(uint32_t id);
  // The box or body of an object, nullptr when it has none.
  BoxCollider* boxOf(const SceneObject& object);
  RigidBody* bodyOf(const SceneObject& object);
  bool sphereLive(uint32_t index) const { return spheres_.live(index); }
  size_t sphereCount() const { return spheres_.size(); }

  struct Event {
    uint32_t sphere;  // sphere collider id
    uint32_t other;   // collider id (box or sphere)
    Vec3 point;
    Vec3 normal;  // from the other collider towards the sphere
    bool trigger;
    SceneObject* sphereObject;  // the sphere's object, for delivery without its collider
  };

  // One fixed step: integrates the bodies, detects what touches, and returns the contacts and
  // trigger entries that began in this step (in sphere order).
  const std::vector<Event>& step(float dt);
  // Begin events of the last step, for delivery.
  const std::vector<Event>& events() const { return events_; }
  // Delivery visits each event's sphere, its object and the object's components, which lie far
  // apart in a large crowd: called before event k is delivered, this reads ahead in stages.
  void prefetchForDelivery(size_t k) const;

 private:
  void integrate(float dt);
  void buildGrid();
  void detect();
  template <class F>
  void change(Collider& collider, F&& set);
  void refresh(uint32_t sphere);
  // Where a sphere is this step; false when it touches nothing (switched off or hidden).
  bool placeOf(uint32_t sphere, bool self, Vec3& centre, float& radius, bool& trigger);
  bool wasTouching(uint32_t sphere, uint32_t other) const;
  void setTouching(uint32_t sphere, const uint32_t* ids, int n);
  void resolve(RigidBody& b, float radius, Vec3 centre, Vec3 closest);

  struct BoxShape {  // world-space copy of a box, taken every step
    Vec3 centre;
    Vec3 half;
    Quat rotation;  // identity for axis-aligned boxes (the fast path)
    Quat inverse;
    Vec3 extent;  // half size of its world-space bounding box
    uint32_t id;
    uint8_t layer;
    bool trigger;
    bool axisAligned;
  };

  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  float contactOffset_ = kDefaultContactOffset;
  std::array<uint32_t, kLayers> masks_{};
  StablePool<SphereCollider> spheres_;
  // What the step reads of every sphere, by index, side by side: a crowd's step streams these
  // and never touches its objects or colliders. A plain sphere (switched on, on a shown object
  // without a parent or a body, no trigger, no offset) is stepped from them alone.
  struct SphereHot {
    float radius;  // in the world
    uint8_t layer;
    uint8_t flags;
  };
  static constexpr uint8_t kLive = 1, kPlain = 2;
  static constexpr int kInlineTouches = 2;
  // The spheres' flat arrays are kept in blocks of this many spheres.
  static constexpr auto kBlock = static_cast<uint32_t>(ChunkedArray<Vec3>::kChunkSize);
  ChunkedArray<Vec3> positions_;  // the local positions of the spheres' objects
  ChunkedArray<SphereHot> hot_;
  // How many of a sphere's touches are kept inline in touches_, with kOverflow set when more are
  // kept in overflow_: zero for a sphere that touched nothing in its last step.
  static constexpr uint8_t kOverflow = 0x80;
  ChunkedArray<uint8_t> touched_;
  // What a chunk of spheres has in common. A chunk whose spheres are all live and plain, on one
  // layer and of one world radius is uniform: the step reads only their positions and touches,
  // not their records. Any change of a record in the chunk makes it stale until the next step
  // has looked at it again.
  enum class ChunkKind : uint8_t { Stale, Mixed, Uniform };
  struct ChunkRecord {
    float radius = 0.0f;
    uint8_t layer = 0;
    ChunkKind kind = ChunkKind::Stale;
  };
  std::vector<ChunkRecord> chunkRecords_;
  void recordChanged(uint32_t sphere) { chunkRecords_[sphere / kBlock].kind = ChunkKind::Stale; }
  // What each sphere touched in its last step, and where it was then. A plain sphere on a layer
  // that pairs with no spheres touches the same things and begins nothing while neither its
  // centre nor the world around it changes, so a crowd at rest is passed over. `world_` counts
  // the changes that could matter: the boxes, the layer pairs, the contact offset and any
  // sphere's own settings. They share a cache line: the spheres that look at one are the ones
  // that look at the other.
  struct alignas(32) TouchState {
    std::array<uint32_t, kInlineTouches> ids;
    Vec3 restCentre;
    uint32_t restWorld = 0;
    SceneObject* object = nullptr;  // the sphere's object, named in its events
  };
  ChunkedArray<TouchState> touches_;
  uint32_t world_ = 1;
  // What each touch of the sphere being stepped needs for its event, kept until the end of the
  // sphere: the point and normal are worked out only for the touches that begin (most contacts
  // of a crowd are resting ones).
  static constexpr int kMaxTouches = 32;  // per sphere and step; more are not reported
  struct TouchScratch {
    uint32_t ids[kMaxTouches];
    Vec3 anchors[kMaxTouches];       // a box's closest point, or the other sphere's centre
    float otherRadius[kMaxTouches];  // of the other sphere; below zero for a box
    bool triggers[kMaxTouches];
  } scratch_;
  template <class F>
  bool forCellsNear(Vec3 centre, float reach, F&& f) const;
  bool nearBoxes(Vec3 centre, float reach) const;
  // Whether a plain sphere on a layer that pairs with no spheres may begin or end a contact in
  // this step; notes its centre for the next one when it is not in the air.
  bool plainMayChange(Vec3 centre, float reach, bool touching, TouchState& was);
  // Steps the spheres of one chunk; a uniform one that pairs with no spheres by its own pass.
  void detectChunk(uint32_t base, uint32_t count, uint32_t pairLayers, uint32_t present);
  void detectUniform(uint32_t base, uint32_t count, ChunkRecord record, uint32_t pairLayers,
                     uint32_t present);
  void detectOne(uint32_t sphere, uint8_t layer, uint8_t touched, Vec3 centre, float radius,
                 bool trigger, RigidBody* body, uint32_t pairLayers, uint32_t present);
  StablePool<BoxCollider> boxes_;
  StablePool<RigidBody> bodies_;
  // Their indices by object: objects keep only a flag for each.
  std::unordered_map<const SceneObject*, uint32_t> boxIndex_, bodyIndex_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> overflow_;  // touches past the inline ones
  std::vector<Event> events_;

  // Broad phase: a uniform grid over the xz bounds of the boxes; cells list box shapes and keep
  // the height range they cover, so a ball in the air above the track costs a compare.
  static bool sameBounds(const std::vector<BoxShape>& a, const std::vector<BoxShape>& b);
  static bool sameShapes(const std::vector<BoxShape>& a, const std::vector<BoxShape>& b);
  std::vector<BoxShape> shapes_, previousShapes_;
  // Whether the shapes must be taken again: a box was added, removed or changed, or its object
  // or one of that object's parents moved, turned, scaled or was shown or hidden.
  bool boxesMoved_ = true;
  // Spheres on objects that carry a box too. `placeSphere` moves such a box without a word, so
  // while there are any the shapes are taken in every step.
  uint32_t boxSpheres_ = 0;
  std::vector<uint32_t> cellStart_, cellItems_, cellFill_;
  std::vector<float> cellMinY_, cellMaxY_;
  float gridMinX_ = 0, gridMinZ_ = 0, cellSize_ = 4.0f, inverseCellSize_ = 0.25f;
  float gridMinY_ = 0, gridMaxY_ = 0;
  int gridW_ = 0, gridH_ = 0;
  // Spheres that can touch other spheres, by layer, in index order.
  // Enabled spheres by layer, kept up to date on every change; the lists are gathered only for
  // the layers that pair, again only after their membership changed.
  std::array<uint32_t, kLayers> layerCount_{};
  std::array<std::vector<uint32_t>, kLayers> layerSpheres_;
  uint32_t listed_ = 0;  // layers whose list is current
  void countSphere(const SphereCollider& s, int change);
};

}  // namespace crowdhop::engine
