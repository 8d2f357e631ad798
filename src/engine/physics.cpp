// Physics step: integration, broad phase, sphere-vs-box and sphere-vs-sphere tests, the impulse
// response for rigid bodies, and the begin-contact bookkeeping.
#include "engine/physics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/bit_cast.hpp"
#include "engine/object.hpp"
#include "engine/scene.hpp"

namespace crowdhop::engine {
namespace {

Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
bool sameBits(Vec3 a, Vec3 b) {
  return bitCast<uint32_t>(a.x) == bitCast<uint32_t>(b.x) &&
         bitCast<uint32_t>(a.y) == bitCast<uint32_t>(b.y) &&
         bitCast<uint32_t>(a.z) == bitCast<uint32_t>(b.z);
}
float maxAbs(Vec3 v) {
  return std::max(std::max(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
}
Vec3 clampVec(Vec3 v, Vec3 lo, Vec3 hi) {
  return {std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y), std::clamp(v.z, lo.z, hi.z)};
}

}  // namespace

Tag Collider::tag() const {
  return object ? object->tag() : Tag();
}

Physics::Physics() {
  masks_.fill(0xFFFFFFFFu);
}

void Physics::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return;
  if (collide) {
    masks_[a] |= 1u << b;
    masks_[b] |= 1u << a;
  } else {
    masks_[a] &= ~(1u << b);
    masks_[b] &= ~(1u << a);
  }
  ++world_;
}

SphereCollider& Physics::addSphere(SceneObject& object, float radius, int layer) {
  if (SphereCollider* s = object.sphereCollider()) {
    s->radius_ = radius;
    setLayer(*s, layer);
    refresh(s->id);
    return *s;
  }
  object.scene().noteChange();  // its position moves into the flat array
  auto [index, s] = spheres_.emplace();
  s->object = &object;
  s->id = index;
  s->kind = ColliderKind::Sphere;
  s->radius_ = radius;
  s->layer_ = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  positions_.grow(index + 1);
  hot_.grow(index + 1);
  touched_.grow(index + 1);
  touches_.grow(index + 1);
  chunkRecords_.resize(index / kBlock + 1);
  positions_[index] = object.ownPosition_;
  object.setSpherePosition(&positions_[index]);
  object.sphere_ = index;
  if (object.hasBox_) ++boxSpheres_;
  hot_[index] = SphereHot{};
  touched_[index] = 0;
  touches_[index].object = &object;
  countSphere(*s, 1);
  refresh(index);
  return *s;
}

// A plain sphere's centre is its object's position plus a zero offset (added, as for any other
// sphere, so that both give the same bits).
void Physics::refresh(uint32_t sphere) {
  const SphereCollider& s = *spheres_.at(sphere);
  const SceneObject& o = *s.object;
  const bool noOffset = bitCast<uint32_t>(s.center_.x) == 0 &&
                        bitCast<uint32_t>(s.center_.y) == 0 && bitCast<uint32_t>(s.center_.z) == 0;
  const bool plain =
      s.enabled_ && !s.trigger_ && noOffset && !o.parent_ && o.active_ && !o.hasBody_;
  SphereHot& h = hot_[sphere];
  h.radius = s.radius_ * maxAbs(o.localScale_);
  h.layer = s.layer_;
  h.flags = static_cast<uint8_t>(kLive | (plain ? kPlain : 0));
  recordChanged(sphere);
  ++world_;
}

void Physics::sphereObjectChanged(const SceneObject& object) {
  if (object.sphere_ != SceneObject::kNone) refresh(object.sphere_);
}

void Physics::countSphere(const SphereCollider& s, int change) {
  if (!s.enabled_) return;
  layerCount_[s.layer_] += static_cast<uint32_t>(change);
  listed_ &= ~(1u << s.layer_);
}

// Every change of a collider goes through here: a sphere's layer count and flat record follow it.
template <class F>
void Physics::change(Collider& c, F&& set) {
  if (c.kind != ColliderKind::Sphere) {
    set();
    boxesMoved_ = true;
    return;
  }
  auto& s = static_cast<SphereCollider&>(c);
  countSphere(s, -1);
  set();
  countSphere(s, 1);
  refresh(s.id);
}

void Physics::setEnabled(Collider& c, bool enabled) {
  if (c.enabled_ != enabled) change(c, [&] { c.enabled_ = enabled; });
}

void Physics::setLayer(Collider& c, int layer) {
  const auto l = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  if (c.layer_ != l) change(c, [&] { c.layer_ = l; });
}

void Physics::setTrigger(Collider& c, bool trigger) {
  change(c, [&] { c.trigger_ = trigger; });
}

void Physics::setCenter(Collider& c, Vec3 center) {
  change(c, [&] { c.center_ = center; });
}

BoxCollider& Physics::addBox(SceneObject& object, Vec3 size, int layer) {
  boxesMoved_ = true;
  if (BoxCollider* b = object.boxCollider()) {
    b->size_ = size;
    setLayer(*b, layer);
    return *b;
  }
  auto [index, b] = boxes_.emplace();
  b->object = &object;
  b->id = index | kBoxIdBit;
  b->kind = ColliderKind::Box;
  b->size_ = size;
  b->layer_ = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  boxIndex_[&object] = index;
  object.hasBox_ = true;
  object.watchForBox();
  if (object.sphere_ != SceneObject::kNone) ++boxSpheres_;
  return *b;
}

RigidBody& Physics::addBody(SceneObject& object) {
  if (RigidBody* r = object.rigidBody()) return *r;
  auto [index, r] = bodies_.emplace();
  r->object = &object;
  bodyIndex_[&object] = index;
  object.hasBody_ = true;
  sphereObjectChanged(object);
  return *r;
}

void Physics::removeParts(SceneObject& object) {
  if (object.sphere_ != SceneObject::kNone && object.hasBox_) --boxSpheres_;
  if (object.sphere_ != SceneObject::kNone) {
    object.scene().noteChange();  // its position moves back into the object
    const uint32_t i = object.sphere_;
    overflow_.erase(i);
    countSphere(*spheres_.at(i), -1);
    ++world_;  // the layers that pair may have changed
    spheres_.erase(i);
    object.sphere_ = SceneObject::kNone;
    object.ownPosition_ = positions_[i];
    hot_[i] = SphereHot{};
    recordChanged(i);
    touched_[i] = 0;
    touches_[i].object = nullptr;
  }
  if (object.hasBox_) {
    boxesMoved_ = true;
    const auto it = boxIndex_.find(&object);
    boxes_.erase(it->second);
    boxIndex_.erase(it);
    object.hasBox_ = false;
  }
  if (object.hasBody_) {
    const auto it = bodyIndex_.find(&object);
    bodies_.erase(it->second);
    bodyIndex_.erase(it);
    object.hasBody_ = false;
    sphereObjectChanged(object);
  }
}

BoxCollider* Physics::boxOf(const SceneObject& object) {
  const auto it = boxIndex_.find(&object);
  return it == boxIndex_.end() ? nullptr : boxes_.get(it->second);
}

RigidBody* Physics::bodyOf(const SceneObject& object) {
  const auto it = bodyIndex_.find(&object);
  return it == bodyIndex_.end() ? nullptr : bodies_.get(it->second);
}

Collider* Physics::collider(uint32_t id) {
  if (id & kBoxIdBit) return boxes_.get(id & ~kBoxIdBit);
  return spheres_.get(id);
}

void Physics::prefetchForDelivery(size_t k) const {
  const size_t n = events_.size();
  if (k + 8 < n) __builtin_prefetch(events_[k + 8].sphereObject);
  if (k + 4 < n) {
    const SceneObject* o = events_[k + 4].sphereObject;
    __builtin_prefetch(o->components_);
    __builtin_prefetch(o->localPositionAddress());
  }
}

const std::vector<Physics::Event>& Physics::step(float dt) {
  integrate(dt);
  buildGrid();
  detect();
  return events_;
}

void Physics::integrate(float dt) {
  const Vec3 g = gravity_;
  for (uint32_t i = 0; i < bodies_.capacity(); ++i) {
    if (!bodies_.live(i)) continue;
    RigidBody& b = *bodies_.at(i);
    if (!b.object || !b.object->activeInHierarchy()) continue;
    if (b.freezeAll) {
      b.velocity = Vec3::zero();
      continue;
    }
    // Exact for constant acceleration, so a launch lands where the ballistic formula says.
    Vec3 p = b.object->position();
    if (b.useGravity) {
      p += b.velocity * dt + g * (0.5f * dt * dt);
      b.velocity += g * dt;
    } else {
      p += b.velocity * dt;
    }
    b.object->setPosition(p);
  }
}

void Physics::buildGrid() {
  // The shapes are taken again only after something they depend on changed, and the cells only
  // when a box's bounds changed: a still track costs nothing.
  if (!boxesMoved_ && boxSpheres_ == 0) return;
  boxesMoved_ = false;
  previousShapes_.swap(shapes_);
  shapes_.clear();
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  for (uint32_t i = 0; i < boxes_.capacity(); ++i) {
    if (!boxes_.live(i)) continue;
    const BoxCollider& b = *boxes_.at(i);
    if (!b.enabled_ || !b.object || !b.object->activeInHierarchy()) continue;
    const Quat rot = b.object->rotation();
    const Vec3 s = b.object->lossyScale();
    BoxShape shape;
    shape.centre = b.object->position() + rot.rotate(scale(b.center_, s));
    shape.half = scale(b.size_, absVec(s)) * 0.5f;
    shape.rotation = rot;
    shape.inverse = rot.conjugate();
    shape.axisAligned = rot.isIdentity();
    shape.id = b.id;
    shape.layer = b.layer_;
    shape.trigger = b.trigger_;
    // World bounds of the box.
    const Vec3 ext = shape.axisAligned ? shape.half
                                       : absVec(rot.rotate({shape.half.x, 0, 0})) +
                                             absVec(rot.rotate({0, shape.half.y, 0})) +
                                             absVec(rot.rotate({0, 0, shape.half.z}));
    shape.extent = ext;
    const float x0 = shape.centre.x - ext.x, x1 = shape.centre.x + ext.x;
    const float z0 = shape.centre.z - ext.z, z1 = shape.centre.z + ext.z;
    // A box thrown to infinity (or NaN) would make the grid meaningless; it touches nothing.
    if (!std::isfinite(x0 + x1 + z0 + z1 + shape.centre.y + ext.y)) continue;
    if (shapes_.empty()) {
      minX = x0, maxX = x1, minZ = z0, maxZ = z1;
    } else {
      minX = std::min(minX, x0), maxX = std::max(maxX, x1);
      minZ = std::min(minZ, z0), maxZ = std::max(maxZ, z1);
    }
    shapes_.push_back(shape);
  }
  const bool sameAsBefore = sameShapes(shapes_, previousShapes_);
  if (!sameAsBefore) ++world_;
  if (shapes_.empty()) {
    gridW_ = gridH_ = 0;
    return;
  }
  if (gridW_ > 0 && (sameAsBefore || sameBounds(shapes_, previousShapes_))) return;
  gridW_ = gridH_ = 0;
  cellSize_ = 4.0f;
  while ((maxX - minX) / cellSize_ > 256.0f || (maxZ - minZ) / cellSize_ > 256.0f) cellSize_ *= 2;
  inverseCellSize_ = 1.0f / cellSize_;  // a power of two: multiplying is exact
  gridMinX_ = minX;
  gridMinZ_ = minZ;
  gridW_ = static_cast<int>((maxX - minX) / cellSize_) + 1;
  gridH_ = static_cast<int>((maxZ - minZ) / cellSize_) + 1;
  const size_t cells = static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_);
  cellStart_.assign(cells + 1, 0);
  // Height ranges, padded a little so that rounding never rejects a sphere the exact test
  // would accept.
  cellMinY_.assign(cells, std::numeric_limits<float>::infinity());
  cellMaxY_.assign(cells, -std::numeric_limits<float>::infinity());
  gridMinY_ = std::numeric_limits<float>::infinity();
  gridMaxY_ = -std::numeric_limits<float>::infinity();
  auto pad = [](float v) { return 1e-4f * (1.0f + std::fabs(v)); };
  // Counting sort of shapes into the cells their bounds cover.
  auto cover = [&](const BoxShape& sh, auto&& f) {
    const Vec3 ext = sh.extent;
    const int cx0 =
        std::clamp(static_cast<int>((sh.centre.x - ext.x - gridMinX_) / cellSize_), 0, gridW_ - 1);
    const int cx1 =
        std::clamp(static_cast<int>((sh.centre.x + ext.x - gridMinX_) / cellSize_), 0, gridW_ - 1);
    const int cz0 =
        std::clamp(static_cast<int>((sh.centre.z - ext.z - gridMinZ_) / cellSize_), 0, gridH_ - 1);
    const int cz1 =
        std::clamp(static_cast<int>((sh.centre.z + ext.z - gridMinZ_) / cellSize_), 0, gridH_ - 1);
    for (int z = cz0; z <= cz1; ++z)
      for (int x = cx0; x <= cx1; ++x)
        f(static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x));
  };
  for (const BoxShape& sh : shapes_) {
    const float extY = sh.extent.y;
    const float y0 = sh.centre.y - extY - pad(sh.centre.y - extY);
    const float y1 = sh.centre.y + extY + pad(sh.centre.y + extY);
    gridMinY_ = std::min(gridMinY_, y0);
    gridMaxY_ = std::max(gridMaxY_, y1);
    cover(sh, [&](size_t c) {
      ++cellStart_[c + 1];
      cellMinY_[c] = std::min(cellMinY_[c], y0);
      cellMaxY_[c] = std::max(cellMaxY_[c], y1);
    });
  }
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.assign(cellStart_[cells], 0);
  cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t k = 0; k < shapes_.size(); ++k)
    cover(shapes_[k], [&](size_t c) { cellItems_[cellFill_[c]++] = k; });
}

// The cells depend only on where each shape's bounds lie, in shape order.
bool Physics::sameBounds(const std::vector<BoxShape>& a, const std::vector<BoxShape>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!(a[k].centre == b[k].centre) || !(a[k].extent == b[k].extent)) return false;
  return true;
}

bool Physics::sameShapes(const std::vector<BoxShape>& a, const std::vector<BoxShape>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const BoxShape &x = a[k], &y = b[k];
    if (!(x.centre == y.centre) || !(x.half == y.half) || x.rotation.x != y.rotation.x ||
        x.rotation.y != y.rotation.y || x.rotation.z != y.rotation.z ||
        x.rotation.w != y.rotation.w || x.id != y.id || x.layer != y.layer ||
        x.trigger != y.trigger)
      return false;
  }
  return true;
}

bool Physics::wasTouching(uint32_t sphere, uint32_t other) const {
  const uint8_t touched = touched_[sphere];
  const auto& inl = touches_[sphere].ids;
  for (int i = 0; i < (touched & ~kOverflow); ++i)
    if (inl[static_cast<size_t>(i)] == other) return true;
  if (touched & kOverflow) {
    auto it = overflow_.find(sphere);
    if (it != overflow_.end())
      return std::find(it->second.begin(), it->second.end(), other) != it->second.end();
  }
  return false;
}

void Physics::setTouching(uint32_t sphere, const uint32_t* ids, int n) {
  uint8_t& touched = touched_[sphere];
  auto& inl = touches_[sphere].ids;
  const int kept = std::min(n, kInlineTouches);
  for (int i = 0; i < kept; ++i) inl[static_cast<size_t>(i)] = ids[i];
  if (n > kept) {
    overflow_[sphere].assign(ids + kept, ids + n);
    touched = static_cast<uint8_t>(kept | kOverflow);
  } else {
    if (touched & kOverflow) overflow_.erase(sphere);
    touched = static_cast<uint8_t>(kept);
  }
}

void Physics::resolve(RigidBody& b, float radius, Vec3 centre, Vec3 closest) {
  Vec3 n = centre - closest;
  float d = length(n);
  if (d > 1e-6f) {
    n = n / d;
  } else {
    n = Vec3::up();  // centre inside the box: push up, where the game's boxes are walked on
    d = 0.0f;
  }
  const float depth = radius - d;
  if (depth > 0.0f) b.object->setPosition(b.object->position() + n * depth);
  const float vn = dot(b.velocity, n);
  if (vn < 0.0f) b.velocity -= n * ((1.0f + b.bounciness) * vn);
}

// A plain sphere is placed from the flat arrays alone; any other reads its collider and object.
// `self`: the sphere being stepped, which must also be switched on (the pair lists hold only
// switched-on spheres).
bool Physics::placeOf(uint32_t sphere, bool self, Vec3& centre, float& radius, bool& trigger) {
  const SphereHot& h = hot_[sphere];
  if (h.flags & kPlain) {
    centre = positions_[sphere] + Vec3{};
    radius = h.radius;
    trigger = false;
    return true;
  }
  const SphereCollider& s = *spheres_.at(sphere);
  const SceneObject& obj = *s.object;
  if (self && (!s.enabled_ || !obj.active_)) return false;
  if (!obj.activeInHierarchy()) return false;
  centre = obj.position() + s.center_;
  radius = s.radius_ * maxAbs(obj.lossyScale());
  trigger = s.trigger_;
  return true;
}

// Calls f(cell) for each grid cell the reach covers whose boxes' height range it meets, until f
// returns true; returns whether one did. The early test of a ball in the air and the narrow
// phase walk the same cells.
template <class F>
bool Physics::forCellsNear(Vec3 c, float reach, F&& f) const {
  if (gridW_ == 0 || !(c.y - reach <= gridMaxY_ && c.y + reach >= gridMinY_)) return false;
  // Cell coordinates in float first, so far-away or broken positions never overflow an int.
  const float gridW = static_cast<float>(gridW_), gridH = static_cast<float>(gridH_);
  const float fx0 = (c.x - reach - gridMinX_) * inverseCellSize_;
  const float fx1 = (c.x + reach - gridMinX_) * inverseCellSize_;
  const float fz0 = (c.z - reach - gridMinZ_) * inverseCellSize_;
  const float fz1 = (c.z + reach - gridMinZ_) * inverseCellSize_;
  if (!(fx1 >= 0.0f && fz1 >= 0.0f && fx0 < gridW && fz0 < gridH)) return false;
  const int cx0 = static_cast<int>(std::max(fx0, 0.0f));
  const int cx1 = static_cast<int>(std::min(fx1, gridW - 1.0f));
  const int cz0 = static_cast<int>(std::max(fz0, 0.0f));
  const int cz1 = static_cast<int>(std::min(fz1, gridH - 1.0f));
  for (int z = cz0; z <= cz1; ++z) {
    for (int x = cx0; x <= cx1; ++x) {
      const size_t cell =
          static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x);
      if (c.y - reach > cellMaxY_[cell] || c.y + reach < cellMinY_[cell]) continue;
      if (f(cell)) return true;
    }
  }
  return false;
}

bool Physics::nearBoxes(Vec3 c, float reach) const {
  return forCellsNear(c, reach, [](size_t) { return true; });
}

void Physics::detect() {
  events_.clear();
  // Spheres test other spheres only where layers that hold spheres collide (meant for a handful
  // of dynamic balls; a crowd sits on a layer that touches no spheres). Each such sphere looks
  // at the later spheres of the layers it collides with, so a crowd touching one leader costs
  // one pass over the crowd, not one per pair.
  uint32_t present = 0;
  for (int l = 0; l < kLayers; ++l)
    if (layerCount_[static_cast<size_t>(l)]) present |= 1u << l;
  uint32_t pairLayers = 0;
  for (int l = 0; l < kLayers; ++l)
    if (((present >> l) & 1u) && (masks_[static_cast<size_t>(l)] & present)) pairLayers |= 1u << l;
  if (const uint32_t stale = pairLayers & ~listed_) {
    for (int l = 0; l < kLayers; ++l)
      if ((stale >> l) & 1u) layerSpheres_[static_cast<size_t>(l)].clear();
    spheres_.forEach([&](uint32_t i, const SphereCollider& s) {
      if (s.enabled_ && ((stale >> s.layer_) & 1u)) layerSpheres_[s.layer_].push_back(i);
    });
    listed_ |= stale;
  }

  // One pass over the flat arrays, a chunk at a time; a crowd of plain spheres reads nothing else
  // until a sphere is near a box.
  const uint32_t capacity = spheres_.capacity();
  for (uint32_t base = 0; base < capacity; base += kBlock) {
    const uint32_t count = std::min(kBlock, capacity - base);
    const ChunkRecord record = chunkRecords_[base / kBlock];
    if (record.kind == ChunkKind::Uniform && !((pairLayers >> record.layer) & 1u))
      detectUniform(base, count, record, pairLayers, present);
    else
      detectChunk(base, count, pairLayers, present);
  }
}

// A ball in the air over the track touching nothing before, one at rest, and one touching
// nothing and near no box have nothing to do.
inline bool Physics::plainMayChange(Vec3 c, float reach, bool touching, TouchState& was) {
  if (!touching && (gridW_ == 0 || c.y - reach > gridMaxY_ || c.y + reach < gridMinY_))
    return false;  // in the air over the track
  if (was.restWorld == world_ && sameBits(was.restCentre, c)) return false;  // at rest
  was.restCentre = c;
  was.restWorld = world_;
  return touching || nearBoxes(c, reach);
}

// The spheres of a chunk one by one from their records; notes on the way whether the chunk is
// uniform.
void Physics::detectChunk(uint32_t base, uint32_t count, uint32_t pairLayers, uint32_t present) {
  const SphereHot* const hot = hot_.chunk(base / kBlock);
  const Vec3* const pos = positions_.chunk(base / kBlock);
  const uint8_t* const touched = touched_.chunk(base / kBlock);
  TouchState* const state = touches_.chunk(base / kBlock);
  const SphereHot first = hot[0];
  bool uniform = true;
  for (uint32_t j = 0; j < count; ++j) {
    const SphereHot h = hot[j];
    uniform = uniform && h.flags == (kLive | kPlain) && h.layer == first.layer &&
              bitCast<uint32_t>(h.radius) == bitCast<uint32_t>(first.radius);
    if (!(h.flags & kLive)) continue;
    const uint32_t i = base + j;
    Vec3 c;
    float r;
    bool selfTrigger = false;
    RigidBody* body = nullptr;
    if (h.flags & kPlain) {
      c = pos[j] + Vec3{};
      r = h.radius;
      // A ball in the air over the track, touching nothing before, has nothing to do.
      if (!((pairLayers >> h.layer) & 1u) &&
          !plainMayChange(c, r + contactOffset_, touched[j] != 0, state[j]))
        continue;
    } else {
      if (!placeOf(i, true, c, r, selfTrigger)) {
        if (touched[j]) setTouching(i, nullptr, 0);  // separated
        continue;
      }
      const SceneObject& obj = *spheres_.at(i)->object;
      body = obj.hasBody_ ? bodyOf(obj) : nullptr;
      if (body && body->freezeAll) body = nullptr;
    }
    detectOne(i, h.layer, touched[j], c, r, selfTrigger, body, pairLayers, present);
  }
  ChunkRecord& record = chunkRecords_[base / kBlock];
  record.kind = uniform ? ChunkKind::Uniform : ChunkKind::Mixed;
  record.radius = first.radius;
  record.layer = first.layer;
}

// A uniform chunk on a layer that pairs with no spheres: the same steps as above for plain
// spheres, with the radius and layer that all of them share.
void Physics::detectUniform(uint32_t base, uint32_t count, ChunkRecord record, uint32_t pairLayers,
                            uint32_t present) {
  const Vec3* const pos = positions_.chunk(base / kBlock);
  const uint8_t* const touched = touched_.chunk(base / kBlock);
  TouchState* const state = touches_.chunk(base / kBlock);
  const float r = record.radius;
  const float reach = r + contactOffset_;
  for (uint32_t j = 0; j < count; ++j) {
    const Vec3 c = pos[j] + Vec3{};
    if (!plainMayChange(c, reach, touched[j] != 0, state[j])) continue;
    detectOne(base + j, record.layer, touched[j], c, r, false, nullptr, pairLayers, present);
  }
}

void Physics::detectOne(uint32_t i, uint8_t layer, uint8_t touched, Vec3 c, float r,
                        bool selfTrigger, RigidBody* body, uint32_t pairLayers, uint32_t present) {
  uint32_t* const ids = scratch_.ids;
  Vec3* const anchors = scratch_.anchors;
  float* const otherRadius = scratch_.otherRadius;
  bool* const triggers = scratch_.triggers;
  {
    // Shapes within the contact offset already touch: a ballistic landing computed to end exactly
    // on a surface ends a hair above it in 32-bit steps, and must still begin its contact there.
    const float reach = r + contactOffset_;
    const float r2 = reach * reach;
    int n = 0;

    // The broad phase looks as far as the exact test does: the reach, contact offset included.
    forCellsNear(c, reach, [&](size_t cell) {
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const BoxShape& sh = shapes_[cellItems_[k]];
        if (!((masks_[layer] >> sh.layer) & 1u)) continue;
        const Vec3 rel = sh.axisAligned ? c - sh.centre : sh.inverse.rotate(c - sh.centre);
        const Vec3 q = clampVec(rel, -sh.half, sh.half);
        const Vec3 d = rel - q;
        if (dot(d, d) > r2) continue;
        bool dup = false;
        for (int t = 0; t < n; ++t) dup |= ids[t] == sh.id;
        if (dup || n == kMaxTouches) continue;
        const Vec3 closest = sh.axisAligned ? sh.centre + q : sh.centre + sh.rotation.rotate(q);
        ids[n] = sh.id;
        anchors[n] = closest;
        otherRadius[n] = -1.0f;
        triggers[n] = sh.trigger || selfTrigger;
        ++n;
        if (body && !triggers[n - 1]) resolve(*body, r, c, closest);
      }
      return false;  // every cell
    });

    // Sphere pairs are reported on the lower-numbered sphere.
    if ((pairLayers >> layer) & 1u) {
      uint32_t others = masks_[layer] & present;
      while (others && n < kMaxTouches) {
        const auto otherLayer = static_cast<size_t>(std::countr_zero(others));
        others &= others - 1;
        const std::vector<uint32_t>& list = layerSpheres_[otherLayer];
        for (auto it = std::upper_bound(list.begin(), list.end(), i);
             it != list.end() && n < kMaxTouches; ++it) {
          Vec3 oc;
          float orad;
          bool otherTrigger;
          if (!placeOf(*it, false, oc, orad, otherTrigger)) continue;
          const Vec3 d = c - oc;
          const float sum = r + orad + contactOffset_;
          if (dot(d, d) > sum * sum) continue;
          ids[n] = *it;
          anchors[n] = oc;
          otherRadius[n] = orad;
          triggers[n] = otherTrigger || selfTrigger;
          ++n;
        }
      }
    }

    for (int t = 0; t < n; ++t) {
      if (wasTouching(i, ids[t])) continue;
      const Vec3 d = c - anchors[t];
      const float len = length(d);
      const Vec3 normal = len > 1e-6f ? d / len : Vec3::up();
      const Vec3 point = otherRadius[t] < 0.0f ? anchors[t] : anchors[t] + normal * otherRadius[t];
      events_.push_back(Event{i, ids[t], point, normal, triggers[t], touches_[i].object});
    }
    if (n || touched) setTouching(i, ids, n);
  }
}

}  // namespace crowdhop::engine
