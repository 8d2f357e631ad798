// Gathers what one frame draws from the engine's visuals model, with no GL in sight: the camera,
// boxes and spheres of enabled mesh renderers at their world transforms (interpolated between
// the last two physics steps), blob shadows under the spheres, world and screen text labels,
// screen elements in drawing order and the particle effects that are playing.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/math.hpp"
#include "engine/visuals.hpp"
#include "frontend/core/view_math.hpp"

namespace crowdhop::engine {
class Engine;
class Scene;
class SceneObject;
class Component;
}  // namespace crowdhop::engine

namespace crowdhop::frontend {

// Colour as four bytes, the form the instance buffers take.
struct Rgba8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
Rgba8 toRgba8(const engine::Color& c);

// Instance layouts, uploaded to GL as they are.
struct SphereInstance {
  float x, y, z, radius;
  Rgba8 color;
};
struct BoxInstance {
  float centre[3];
  float axisX[3], axisY[3], axisZ[3];  // rotated and scaled unit axes
  Rgba8 color;
};
struct ShadowInstance {
  float x, y, z, radius, alpha;
  float minX, maxX, minZ, maxZ;  // the receiving box top: the shadow never hangs over its edge
};

struct CameraView {
  bool found = false;
  engine::Vec3 position;
  engine::Quat rotation;
  float fieldOfViewDegrees = 60.0f;
  float nearPlane = 0.1f;
  float farPlane = 400.0f;
  engine::Color skyTop{0.45f, 0.75f, 1.0f, 1.0f};
  engine::Color skyBottom{0.85f, 0.95f, 1.0f, 1.0f};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  float labelFadeStart = 0.0f;
  float labelFadeEnd = 0.0f;
  float hazeHeight = -1.0e6f;
  float hazeDepth = 1.0f;
  Mat4 view, projection, viewProjection;
};

struct WorldLabelDraw {
  const engine::TextLabel* label;
  engine::Vec3 position;
  float scale;  // world scale of the label's object
  float depth;  // distance along the view axis, for back-to-front drawing
};

struct EffectDraw {
  const engine::ParticleEffect* effect;
  engine::Vec3 position;
  engine::Color tint;  // the colour of the mesh the effect sits on, if any
  std::uint32_t seed;  // differs per effect object and per play
};

struct ScreenDraw {
  const engine::ScreenElement* element;  // nullptr for a label with no element (not drawn)
  const engine::TextLabel* label;        // the screen label on the same object, if any
  int order;
  std::uint32_t sequence;  // scene order, to keep equal orders stable
};

struct FrameScene {
  CameraView camera;
  int width = 1, height = 1;
  std::vector<SphereInstance> spheres;
  // Highlighted spheres, drawn again over the balls around them (they are in `spheres` too).
  std::vector<SphereInstance> highlighted;
  std::vector<BoxInstance> boxes;  // those in view, near to far
  std::vector<ShadowInstance> shadows;
  std::vector<WorldLabelDraw> worldLabels;  // sorted far to near
  std::vector<EffectDraw> effects;
  std::vector<ScreenDraw> screen;  // sorted by order
  // Counts before culling, for tests and statistics.
  std::size_t spheresSeen = 0;
};

// The names of the root objects whose screen elements or particle effects the frame draws, each
// once, in drawing order (which screens and effects show, for tests and tools).
std::vector<std::string> shownRoots(const FrameScene& scene);

class FrameBuilder {
 public:
  // Called before every physics step: remembers where each object stands, so the frame can be
  // drawn between the last two steps.
  void snapshot(engine::Scene& scene);
  // Fills `out` for a screen of this size, with transforms `alpha` of the way from the previous
  // physics step to the current one, and returns true. A scene loaded in the last frame is not
  // ready to be seen (its first-frame steps hide the result screens, the confetti and the
  // tutorial): then `out` is left as it is and the result is false, and the frontend shows its
  // last picture again. Whatever `out` held from an earlier scene refers to objects that are gone:
  // it must not be drawn either.
  [[nodiscard]] bool build(engine::Engine& engine, float alpha, int width, int height,
                           FrameScene& out);

  // Blob shadows fall on horizontal boxes below a sphere; farther than this above the box top
  // there is no shadow.
  static constexpr float kShadowReach = 6.0f;
  // Moves longer than this in one physics step are teleports, drawn at the new place at once.
  static constexpr float kTeleportDistance = 3.0f;

 private:
  enum class Kind : std::uint8_t { Other, Mesh, Label, Effect, Element, Camera };
  struct WorldXf {
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 scale;
  };
  struct Receiver {
    float minX, maxX, minZ, maxZ, top;
  };

  Kind kindOf(const engine::Component& c);
  // World transform with the position interpolated; false when the object or a parent is hidden.
  bool worldTransform(const engine::SceneObject& o, float alpha, WorldXf& out) const;
  void addShadows(FrameScene& out) const;
  void cullAndSortBoxes(FrameScene& out);
  void cull(FrameScene& out);

  // Snapshot per scene object slot: local position, and the class of the first component, which
  // tells most reused slots from the object that had them.
  struct Snap {
    engine::Vec3 local;
    const std::type_info* type = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Snap> snaps_;
  std::uint32_t generation_ = 1;
  long long snapLoadCount_ = -1;
  bool snapValid_ = false;

  std::vector<std::pair<const std::type_info*, Kind>> kinds_;
  struct KindSlot {
    const std::type_info* type = nullptr;
    Kind kind = Kind::Other;
  };
  static constexpr std::size_t kKindCache = 64;
  KindSlot kindCache_[kKindCache];
  std::vector<Receiver> receivers_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> keys_;  // sphere index, depth bucket
  std::vector<SphereInstance> sorted_;
  std::vector<std::pair<float, std::uint32_t>> boxKeys_;  // nearest depth, box index
  std::vector<BoxInstance> sortedBoxes_;
};

}  // namespace crowdhop::frontend
