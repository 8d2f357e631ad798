// Walking the scene once per frame for everything that is drawn.
#include "frontend/core/frame_builder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace crowdhop::frontend {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

constexpr int kMaxDepth = 32;

float maxAbs(Vec3 v) {
  return std::max(std::max(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
}

const std::type_info* identityOf(const SceneObject& o) {
  const engine::Component* c = o.firstComponent();
  return c ? &typeid(*c) : nullptr;
}

// Rounded half away from zero, as std::lround would, without its call (a library function in the
// web build): the fraction of a float below 2^23 is exact, so the comparison decides as lround.
std::uint8_t toByte(float v) {
  const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  const auto whole = static_cast<int>(scaled);
  return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// What the camera sees: a ball or a box's bounding sphere is out when it lies behind the near
// plane, past the fog's end (there everything is the colour of the sky behind it) or beyond a
// side plane.
struct ViewVolume {
  ViewVolume(const CameraView& v, int width, int height)
      : m(v.view), nearPlane(v.nearPlane), farthest(std::min(v.farPlane, v.fogEnd)) {
    tanY = std::tan(v.fieldOfViewDegrees * 0.5f * 0.0174532925f);
    tanX = tanY * static_cast<float>(width) / static_cast<float>(height);
    // Distance from the view axis to a side plane grows by tan per unit of depth; a sphere is
    // out when its centre is more than r / cos beyond that plane.
    secX = std::sqrt(1.0f + tanX * tanX);
    secY = std::sqrt(1.0f + tanY * tanY);
  }
  // `depth` is the centre's distance along the view axis.
  bool outside(float cx, float cy, float cz, float r, float& depth) const {
    const float x = m.at(0, 0) * cx + m.at(0, 1) * cy + m.at(0, 2) * cz + m.at(0, 3);
    const float y = m.at(1, 0) * cx + m.at(1, 1) * cy + m.at(1, 2) * cz + m.at(1, 3);
    depth = -(m.at(2, 0) * cx + m.at(2, 1) * cy + m.at(2, 2) * cz + m.at(2, 3));
    if (depth < nearPlane - r || depth > farthest + r) return true;
    if (std::fabs(x) > depth * tanX + r * secX) return true;
    if (std::fabs(y) > depth * tanY + r * secY) return true;
    return false;
  }

  const Mat4& m;
  float nearPlane, farthest, tanX = 0, tanY = 0, secX = 0, secY = 0;
};

}  // namespace

std::vector<std::string> shownRoots(const FrameScene& scene) {
  std::vector<std::string> out;
  auto add = [&out](const SceneObject& o) {
    const SceneObject* root = &o;
    while (root->parent()) root = root->parent();
    const std::string name(root->name());
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (const ScreenDraw& d : scene.screen) add(d.element->object());
  for (const EffectDraw& e : scene.effects) add(e.effect->object());
  return out;
}

Rgba8 toRgba8(const engine::Color& c) {
  return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

FrameBuilder::Kind FrameBuilder::kindOf(const engine::Component& c) {
  const std::type_info* t = &typeid(c);
  // Every component of every object asks, a crowd's balls the same few classes over and over: a
  // small table by address answers most without the search.
  KindSlot& slot = kindCache_[(reinterpret_cast<std::uintptr_t>(t) >> 4) % kKindCache];
  if (slot.type == t) return slot.kind;
  for (const auto& [type, kind] : kinds_) {
    if (type != t) continue;
    slot = {t, kind};
    return kind;
  }
  // Once per component class: a derived class draws like its base.
  Kind k = Kind::Other;
  if (dynamic_cast<const engine::MeshRenderer*>(&c))
    k = Kind::Mesh;
  else if (dynamic_cast<const engine::TextLabel*>(&c))
    k = Kind::Label;
  else if (dynamic_cast<const engine::ParticleEffect*>(&c))
    k = Kind::Effect;
  else if (dynamic_cast<const engine::ScreenElement*>(&c))
    k = Kind::Element;
  else if (dynamic_cast<const engine::Camera*>(&c))
    k = Kind::Camera;
  kinds_.emplace_back(t, k);
  slot = {t, k};
  return k;
}

void FrameBuilder::snapshot(engine::Scene& scene) {
  ++generation_;
  snapLoadCount_ = scene.engine().scenes().loadCount();
  scene.forEachObject([&](SceneObject& o) {
    const uint32_t slot = o.slot();
    if (slot >= snaps_.size()) snaps_.resize(static_cast<size_t>(slot) + 1024);
    Snap& s = snaps_[slot];
    s.local = o.localPosition();
    s.type = identityOf(o);
    s.generation = generation_;
  });
}

bool FrameBuilder::worldTransform(const SceneObject& o, float alpha, WorldXf& out) const {
  const SceneObject* chain[kMaxDepth];
  int n = 0;
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (!p->activeSelf()) return false;
    if (n < kMaxDepth) chain[n++] = p;
  }
  bool interpolate = snapValid_;
  Vec3 pos = chain[n - 1]->localPosition();
  Quat rot = chain[n - 1]->localRotation();
  Vec3 scl = chain[n - 1]->localScale();
  Vec3 prev = pos;
  auto snapOf = [&](const SceneObject* p) -> const Snap* {
    const uint32_t slot = p->slot();
    if (slot >= snaps_.size()) return nullptr;
    const Snap& s = snaps_[slot];
    if (s.generation != generation_ || s.type != identityOf(*p)) return nullptr;
    return &s;
  };
  if (interpolate) {
    const Snap* s = snapOf(chain[n - 1]);
    if (s)
      prev = s->local;
    else
      interpolate = false;
  }
  for (int i = n - 2; i >= 0; --i) {
    const SceneObject* c = chain[i];
    const Vec3 local = c->localPosition();
    pos = pos + rot.rotate(engine::scale(local, scl));
    if (interpolate) {
      const Snap* s = snapOf(c);
      if (s)
        prev = prev + rot.rotate(engine::scale(s->local, scl));
      else
        interpolate = false;
    }
    rot = rot * c->localRotation();
    scl = engine::scale(scl, c->localScale());
  }
  out.rotation = rot;
  out.scale = scl;
  out.position = pos;
  if (interpolate && alpha < 1.0f) {
    const Vec3 d = pos - prev;
    if (engine::sqrMagnitude(d) < kTeleportDistance * kTeleportDistance)
      out.position = prev + d * alpha;
  }
  return true;
}

bool FrameBuilder::build(engine::Engine& engine, float alpha, int width, int height,
                         FrameScene& out) {
  if (engine.sceneAwaitsFirstFrame()) return false;
  out.width = std::max(1, width);
  out.height = std::max(1, height);
  out.camera = CameraView{};
  out.spheres.clear();
  out.highlighted.clear();
  out.boxes.clear();
  out.shadows.clear();
  out.worldLabels.clear();
  out.effects.clear();
  out.screen.clear();
  receivers_.clear();
  snapValid_ = snapLoadCount_ == engine.scenes().loadCount();
  alpha = std::clamp(alpha, 0.0f, 1.0f);

  std::uint32_t sequence = 0;
  engine.scene().forEachObject([&](SceneObject& o) {
    WorldXf xf;
    int known = 0;  // 0: not yet computed, 1: visible, -1: hidden
    auto visible = [&]() {
      if (known == 0) known = worldTransform(o, alpha, xf) ? 1 : -1;
      return known > 0;
    };
    const engine::ScreenElement* element = nullptr;
    const engine::TextLabel* screenLabel = nullptr;
    for (engine::Component* c = o.firstComponent(); c; c = SceneObject::nextComponent(*c)) {
      const Kind k = kindOf(*c);
      if (k == Kind::Other || c->destroyed()) continue;
      switch (k) {
        case Kind::Mesh: {
          const auto* r = static_cast<const engine::MeshRenderer*>(c);
          if (!r->enabled || !visible()) break;
          if (r->mesh == engine::MeshKind::Sphere) {
            out.spheres.push_back({xf.position.x, xf.position.y, xf.position.z,
                                   r->sphereRadius * maxAbs(xf.scale), toRgba8(r->color)});
            if (r->highlight) out.highlighted.push_back(out.spheres.back());
          } else {
            Vec3 ax = xf.rotation.rotate(Vec3::right()) * xf.scale.x;
            const Vec3 ay = xf.rotation.rotate(Vec3::up()) * xf.scale.y;
            const Vec3 az = xf.rotation.rotate(Vec3::forward()) * xf.scale.z;
            // A mirrored box (an odd number of negative scales) is the same box with one axis
            // turned back, whose faces wind as every other box's do (the renderer culls by it).
            if (engine::dot(engine::cross(ax, ay), az) < 0.0f) ax = ax * -1.0f;
            out.boxes.push_back({{xf.position.x, xf.position.y, xf.position.z},
                                 {ax.x, ax.y, ax.z},
                                 {ay.x, ay.y, ay.z},
                                 {az.x, az.y, az.z},
                                 toRgba8(r->color)});
            // Boxes lying flat receive the blob shadows of the balls above them.
            const float eps = 1e-3f * (std::fabs(ay.y) + 1.0f);
            if (std::fabs(ax.y) < eps && std::fabs(az.y) < eps && ay.y > 0.0f) {
              const float hx = 0.5f * (std::fabs(ax.x) + std::fabs(az.x));
              const float hz = 0.5f * (std::fabs(ax.z) + std::fabs(az.z));
              receivers_.push_back({xf.position.x - hx, xf.position.x + hx, xf.position.z - hz,
                                    xf.position.z + hz, xf.position.y + 0.5f * ay.y});
            }
          }
          break;
        }
        case Kind::Label: {
          const auto* l = static_cast<const engine::TextLabel*>(c);
          if (!l->worldSpace) {
            if (!screenLabel) screenLabel = l;
            break;
          }
          if (!visible()) break;
          out.worldLabels.push_back({l, xf.position, maxAbs(xf.scale), 0.0f});
          break;
        }
        case Kind::Effect: {
          const auto* fx = static_cast<const engine::ParticleEffect*>(c);
          if (!fx->isPlaying() || !visible()) break;
          engine::Color tint = fx->color;
          if (SceneObject* p = o.parent())
            if (auto* mesh = p->getComponent<engine::MeshRenderer>()) tint = mesh->color;
          const auto seed = static_cast<std::uint32_t>(o.slot() * 2654435761u) ^
                            static_cast<std::uint32_t>(fx->playCount() * 40503u);
          out.effects.push_back({fx, xf.position, tint, seed});
          break;
        }
        case Kind::Element:
          if (!element) element = static_cast<const engine::ScreenElement*>(c);
          break;
        case Kind::Camera: {
          if (out.camera.found || !visible()) break;
          const auto* cam = static_cast<const engine::Camera*>(c);
          CameraView& v = out.camera;
          v.found = true;
          v.position = xf.position;
          v.rotation = xf.rotation;
          v.fieldOfViewDegrees = cam->fieldOfViewDegrees;
          v.nearPlane = cam->nearPlane;
          v.farPlane = cam->farPlane;
          v.skyTop = cam->skyTop;
          v.skyBottom = cam->skyBottom;
          v.fogStart = cam->fogStart;
          v.fogEnd = cam->fogEnd;
          v.labelFadeStart = cam->labelFadeStart;
          v.labelFadeEnd = cam->labelFadeEnd;
          v.hazeHeight = cam->hazeHeight;
          v.hazeDepth = cam->hazeDepth;
          break;
        }
        case Kind::Other:
          break;
      }
    }
    if (element && visible())
      out.screen.push_back({element, screenLabel, element->order, sequence});
    ++sequence;
  });

  CameraView& v = out.camera;
  v.view = viewMatrix(v.position, v.rotation);
  v.projection = perspective(v.fieldOfViewDegrees,
                             static_cast<float>(out.width) / static_cast<float>(out.height),
                             v.nearPlane, v.farPlane);
  v.viewProjection = v.projection * v.view;

  out.spheresSeen = out.spheres.size();
  cull(out);
  addShadows(out);
  cullAndSortBoxes(out);

  for (WorldLabelDraw& l : out.worldLabels) l.depth = -transform(v.view, l.position).z;
  std::sort(out.worldLabels.begin(), out.worldLabels.end(),
            [](const WorldLabelDraw& a, const WorldLabelDraw& b) { return a.depth > b.depth; });
  std::stable_sort(out.screen.begin(), out.screen.end(),
                   [](const ScreenDraw& a, const ScreenDraw& b) { return a.order < b.order; });
  return true;
}

void FrameBuilder::cull(FrameScene& out) {
  const ViewVolume view(out.camera, out.width, out.height);
  const float farthest = view.farthest;
  // Culled, and put roughly front to back so the depth test rejects hidden balls before
  // their fragments are shaded: a counting sort on depth buckets.
  constexpr int kBuckets = 256;
  const float scale = static_cast<float>(kBuckets) / std::max(farthest, 1.0f);
  keys_.clear();
  std::uint32_t counts[kBuckets + 1] = {};
  for (std::uint32_t i = 0; i < out.spheres.size(); ++i) {
    float depth = 0.0f;
    const SphereInstance& ball = out.spheres[i];
    if (view.outside(ball.x, ball.y, ball.z, ball.radius, depth)) continue;
    const int b = std::clamp(static_cast<int>(depth * scale), 0, kBuckets - 1);
    keys_.push_back({i, static_cast<std::uint32_t>(b)});
    ++counts[b + 1];
  }
  for (int b = 0; b < kBuckets; ++b) counts[b + 1] += counts[b];
  sorted_.resize(keys_.size());
  for (const auto& [index, bucket] : keys_) sorted_[counts[bucket]++] = out.spheres[index];
  out.spheres.swap(sorted_);
}

void FrameBuilder::cullAndSortBoxes(FrameScene& out) {
  // The boxes out of view are left out (a passed platform behind the camera still costs the
  // rasteriser its vertices and triangles); the others go near to far by each box's nearest
  // point along the view, so the depth test rejects what the near ones hide before it is
  // shaded; boxes as near as each other keep their scene order.
  const ViewVolume view(out.camera, out.width, out.height);
  const Mat4& m = out.camera.view;
  auto along = [&](const float* a) {
    return std::fabs(m.at(2, 0) * a[0] + m.at(2, 1) * a[1] + m.at(2, 2) * a[2]);
  };
  auto sqr = [](const float* a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; };
  boxKeys_.clear();
  for (std::uint32_t i = 0; i < out.boxes.size(); ++i) {
    const BoxInstance& b = out.boxes[i];
    const float radius = 0.5f * std::sqrt(sqr(b.axisX) + sqr(b.axisY) + sqr(b.axisZ));
    float depth = 0.0f;
    if (view.outside(b.centre[0], b.centre[1], b.centre[2], radius, depth)) continue;
    const float halfExtent = 0.5f * (along(b.axisX) + along(b.axisY) + along(b.axisZ));
    boxKeys_.push_back({depth - halfExtent, i});
  }
  std::stable_sort(boxKeys_.begin(), boxKeys_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  sortedBoxes_.clear();
  for (const auto& [depth, index] : boxKeys_) sortedBoxes_.push_back(out.boxes[index]);
  out.boxes.swap(sortedBoxes_);
}

void FrameBuilder::addShadows(FrameScene& out) const {
  if (receivers_.empty() || out.spheres.empty()) return;
  // Receivers bucketed along the track (z), which is long and narrow.
  constexpr float kCell = 2.0f;
  float zMin = receivers_[0].minZ, zMax = receivers_[0].maxZ;
  for (const Receiver& r : receivers_) {
    zMin = std::min(zMin, r.minZ);
    zMax = std::max(zMax, r.maxZ);
  }
  const int cells = std::clamp(static_cast<int>((zMax - zMin) / kCell) + 1, 1, 1 << 16);
  const float cellSize = std::max(kCell, (zMax - zMin) / static_cast<float>(cells) + 1e-3f);
  std::vector<std::uint32_t> start(static_cast<size_t>(cells) + 1, 0);
  auto cellRange = [&](const Receiver& r, int& a, int& b) {
    a = std::clamp(static_cast<int>((r.minZ - zMin) / cellSize), 0, cells - 1);
    b = std::clamp(static_cast<int>((r.maxZ - zMin) / cellSize), 0, cells - 1);
  };
  for (const Receiver& r : receivers_) {
    int a, b;
    cellRange(r, a, b);
    for (int c = a; c <= b; ++c) ++start[static_cast<size_t>(c) + 1];
  }
  for (int c = 0; c < cells; ++c)
    start[static_cast<size_t>(c) + 1] += start[static_cast<size_t>(c)];
  std::vector<std::uint32_t> items(start.back());
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::uint32_t i = 0; i < receivers_.size(); ++i) {
    int a, b;
    cellRange(receivers_[i], a, b);
    for (int c = a; c <= b; ++c) items[fill[static_cast<size_t>(c)]++] = i;
  }

  out.shadows.reserve(out.spheres.size());
  for (const SphereInstance& s : out.spheres) {
    if (s.z < zMin || s.z > zMax) continue;
    const int c = std::min(static_cast<int>((s.z - zMin) / cellSize), cells - 1);
    float best = -1e30f;
    const Receiver* under = nullptr;
    for (std::uint32_t k = start[static_cast<size_t>(c)]; k < start[static_cast<size_t>(c) + 1];
         ++k) {
      const Receiver& r = receivers_[items[k]];
      // The surface must be under the ball, not above its centre.
      if (s.x >= r.minX && s.x <= r.maxX && s.z >= r.minZ && s.z <= r.maxZ && r.top <= s.y + 1e-3f)
        if (r.top > best) {
          best = r.top;
          under = &r;
        }
    }
    if (!under) continue;
    const float height = std::max(0.0f, s.y - s.radius - best);
    if (height >= kShadowReach) continue;
    const float fade = 1.0f - height / kShadowReach;
    out.shadows.push_back({s.x, best, s.z, s.radius * (1.05f + 0.35f * (1.0f - fade)), 0.55f * fade,
                           under->minX, under->maxX, under->minZ, under->maxZ});
  }
}

}  // namespace crowdhop::frontend
