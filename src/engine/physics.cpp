// Physics step: integration, broad phase, sphere-vs-box and sphere-vs-sphere tests, the impulse
// response for rigid bodies, and the begin-contact bookkeeping.
#include "engine/physics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/object.hpp"

namespace crowdhop::engine {
namespace {

constexpr int kMaxTouches = 32;  // per sphere and step; more are not reported

Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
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
}

SphereCollider& Physics::addSphere(SceneObject& object, float radius, int layer) {
  if (SphereCollider* s = object.sphereCollider()) {
    s->radius = radius;
    setLayer(*s, layer);
    return *s;
  }
  auto [index, s] = spheres_.emplace();
  s->object = &object;
  s->id = index;
  s->kind = ColliderKind::Sphere;
  s->radius = radius;
  s->layer_ = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  object.sphere_ = index;
  countSphere(*s, 1);
  return *s;
}

void Physics::countSphere(const SphereCollider& s, int change) {
  if (!s.enabled_) return;
  layerCount_[s.layer_] += static_cast<uint32_t>(change);
  listed_ &= ~(1u << s.layer_);
}

void Physics::setEnabled(Collider& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  if (c.kind == ColliderKind::Sphere) {
    auto& s = static_cast<SphereCollider&>(c);
    countSphere(s, -1);
    s.enabled_ = enabled;
    countSphere(s, 1);
  } else {
    c.enabled_ = enabled;
  }
}

void Physics::setLayer(Collider& c, int layer) {
  const auto l = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  if (c.layer_ == l) return;
  if (c.kind == ColliderKind::Sphere) {
    auto& s = static_cast<SphereCollider&>(c);
    countSphere(s, -1);
    s.layer_ = l;
    countSphere(s, 1);
  } else {
    c.layer_ = l;
  }
}

BoxCollider& Physics::addBox(SceneObject& object, Vec3 size, int layer) {
  if (BoxCollider* b = object.boxCollider()) {
    b->size = size;
    setLayer(*b, layer);
    return *b;
  }
  auto [index, b] = boxes_.emplace();
  b->object = &object;
  b->id = index | kBoxIdBit;
  b->kind = ColliderKind::Box;
  b->size = size;
  b->layer_ = static_cast<uint8_t>(std::clamp(layer, 0, kLayers - 1));
  object.box_ = index;
  return *b;
}

RigidBody& Physics::addBody(SceneObject& object) {
  if (RigidBody* r = object.rigidBody()) return *r;
  auto [index, r] = bodies_.emplace();
  r->object = &object;
  object.body_ = index;
  return *r;
}

void Physics::removeParts(SceneObject& object) {
  if (object.sphere_ != SceneObject::kNone) {
    overflow_.erase(object.sphere_);
    countSphere(*spheres_.at(object.sphere_), -1);
    spheres_.erase(object.sphere_);
    object.sphere_ = SceneObject::kNone;
  }
  if (object.box_ != SceneObject::kNone) {
    boxes_.erase(object.box_);
    object.box_ = SceneObject::kNone;
  }
  if (object.body_ != SceneObject::kNone) {
    bodies_.erase(object.body_);
    object.body_ = SceneObject::kNone;
  }
}

Collider* Physics::collider(uint32_t id) {
  if (id & kBoxIdBit) return boxes_.get(id & ~kBoxIdBit);
  return spheres_.get(id);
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
  // The shapes are taken afresh every step (the narrow phase reads them); the cells are built
  // again only when a box's bounds changed, so a still track costs one pass over its boxes.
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
    shape.centre = b.object->position() + rot.rotate(scale(b.center, s));
    shape.half = scale(b.size, absVec(s)) * 0.5f;
    shape.rotation = rot;
    shape.inverse = rot.conjugate();
    shape.axisAligned = rot.isIdentity();
    shape.id = b.id;
    shape.layer = b.layer_;
    shape.trigger = b.isTrigger;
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
  if (shapes_.empty()) {
    gridW_ = gridH_ = 0;
    return;
  }
  if (gridW_ > 0 && sameBounds(shapes_, previousShapes_)) return;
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

bool Physics::wasTouching(const SphereCollider& s, uint32_t other) const {
  for (int i = 0; i < s.touchCount; ++i)
    if (s.touching[static_cast<size_t>(i)] == other) return true;
  if (s.touchOverflow) {
    auto it = overflow_.find(s.id);
    if (it != overflow_.end())
      return std::find(it->second.begin(), it->second.end(), other) != it->second.end();
  }
  return false;
}

void Physics::setTouching(SphereCollider& s, const uint32_t* ids, int n) {
  const int inl = std::min(n, SphereCollider::kInlineTouches);
  for (int i = 0; i < inl; ++i) s.touching[static_cast<size_t>(i)] = ids[i];
  s.touchCount = static_cast<uint8_t>(inl);
  if (n > inl) {
    overflow_[s.id].assign(ids + inl, ids + n);
    s.touchOverflow = true;
  } else if (s.touchOverflow) {
    overflow_.erase(s.id);
    s.touchOverflow = false;
  }
}

void Physics::resolve(SphereCollider& s, RigidBody& b, Vec3 centre, Vec3 closest) {
  Vec3 n = centre - closest;
  float d = length(n);
  if (d > 1e-6f) {
    n = n / d;
  } else {
    n = Vec3::up();  // centre inside the box: push up, where the game's boxes are walked on
    d = 0.0f;
  }
  const float radius = s.radius * maxAbs(s.object->lossyScale());
  const float depth = radius - d;
  if (depth > 0.0f) b.object->setPosition(b.object->position() + n * depth);
  const float vn = dot(b.velocity, n);
  if (vn < 0.0f) b.velocity -= n * ((1.0f + b.bounciness) * vn);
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

  // What each touch needs for its event, kept until the end of the sphere: the point and normal
  // are worked out only for the touches that begin (most contacts of a crowd are resting ones).
  uint32_t ids[kMaxTouches];
  Vec3 anchors[kMaxTouches];       // a box's closest point, or the other sphere's centre
  float otherRadius[kMaxTouches];  // of the other sphere; below zero for a box
  bool triggers[kMaxTouches];
  const float gridW = static_cast<float>(gridW_), gridH = static_cast<float>(gridH_);

  spheres_.forEach([&](uint32_t i, SphereCollider& s) {
    const SceneObject& obj = *s.object;
    // The fields are read directly: this loop runs once per ball and step.
    if (!s.enabled_ || !obj.active_ || (obj.parent_ && !obj.activeInHierarchy())) {
      if (s.touchCount || s.touchOverflow) setTouching(s, nullptr, 0);  // separated
      return;
    }
    const Vec3 c = (obj.parent_ ? obj.position() : obj.localPosition_) + s.center;
    const float r = s.radius * maxAbs(obj.parent_ ? obj.lossyScale() : obj.localScale_);
    // Shapes within the contact offset already touch: a ballistic landing computed to end exactly
    // on a surface ends a hair above it in 32-bit steps, and must still begin its contact there.
    const float reach = r + contactOffset_;
    const float r2 = reach * reach;
    int n = 0;
    RigidBody* body = obj.body_ == SceneObject::kNone ? nullptr : bodies_.get(obj.body_);
    if (body && body->freezeAll) body = nullptr;

    // The broad phase looks as far as the exact test does: the reach, contact offset included.
    if (gridW_ > 0 && c.y - reach <= gridMaxY_ && c.y + reach >= gridMinY_) {
      // Cell coordinates in float first, so far-away or broken positions never overflow an int.
      const float fx0 = (c.x - reach - gridMinX_) * inverseCellSize_;
      const float fx1 = (c.x + reach - gridMinX_) * inverseCellSize_;
      const float fz0 = (c.z - reach - gridMinZ_) * inverseCellSize_;
      const float fz1 = (c.z + reach - gridMinZ_) * inverseCellSize_;
      if (fx1 >= 0.0f && fz1 >= 0.0f && fx0 < gridW && fz0 < gridH) {
        const int cx0 = static_cast<int>(std::max(fx0, 0.0f));
        const int cx1 = static_cast<int>(std::min(fx1, gridW - 1.0f));
        const int cz0 = static_cast<int>(std::max(fz0, 0.0f));
        const int cz1 = static_cast<int>(std::min(fz1, gridH - 1.0f));
        for (int z = cz0; z <= cz1; ++z) {
          for (int x = cx0; x <= cx1; ++x) {
            const size_t cell =
                static_cast<size_t>(z) * static_cast<size_t>(gridW_) + static_cast<size_t>(x);
            if (c.y - reach > cellMaxY_[cell] || c.y + reach < cellMinY_[cell]) continue;
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
              const BoxShape& sh = shapes_[cellItems_[k]];
              if (!((masks_[s.layer_] >> sh.layer) & 1u)) continue;
              const Vec3 rel = sh.axisAligned ? c - sh.centre : sh.inverse.rotate(c - sh.centre);
              const Vec3 q = clampVec(rel, -sh.half, sh.half);
              const Vec3 d = rel - q;
              if (dot(d, d) > r2) continue;
              bool dup = false;
              for (int t = 0; t < n; ++t) dup |= ids[t] == sh.id;
              if (dup || n == kMaxTouches) continue;
              const Vec3 closest =
                  sh.axisAligned ? sh.centre + q : sh.centre + sh.rotation.rotate(q);
              ids[n] = sh.id;
              anchors[n] = closest;
              otherRadius[n] = -1.0f;
              triggers[n] = sh.trigger || s.isTrigger;
              ++n;
              if (body && !triggers[n - 1]) resolve(s, *body, c, closest);
            }
          }
        }
      }
    }

    // Sphere pairs are reported on the lower-numbered sphere.
    if ((pairLayers >> s.layer_) & 1u) {
      uint32_t others = masks_[s.layer_] & present;
      while (others && n < kMaxTouches) {
        const auto layer = static_cast<size_t>(std::countr_zero(others));
        others &= others - 1;
        const std::vector<uint32_t>& list = layerSpheres_[layer];
        for (auto it = std::upper_bound(list.begin(), list.end(), i);
             it != list.end() && n < kMaxTouches; ++it) {
          const SphereCollider& o = *spheres_.at(*it);
          if (!o.object->activeInHierarchy()) continue;
          const Vec3 oc = o.object->position() + o.center;
          const float orad = o.radius * maxAbs(o.object->lossyScale());
          const Vec3 d = c - oc;
          const float sum = r + orad + contactOffset_;
          if (dot(d, d) > sum * sum) continue;
          ids[n] = o.id;
          anchors[n] = oc;
          otherRadius[n] = orad;
          triggers[n] = o.isTrigger || s.isTrigger;
          ++n;
        }
      }
    }

    for (int t = 0; t < n; ++t) {
      if (wasTouching(s, ids[t])) continue;
      const Vec3 d = c - anchors[t];
      const float len = length(d);
      const Vec3 normal = len > 1e-6f ? d / len : Vec3::up();
      const Vec3 point = otherRadius[t] < 0.0f ? anchors[t] : anchors[t] + normal * otherRadius[t];
      events_.push_back(Event{s.id, ids[t], point, normal, triggers[t]});
    }
    if (n || s.touchCount || s.touchOverflow) setTouching(s, ids, n);
  });
}

}  // namespace crowdhop::engine
