// The game scene's scenery: the mountains behind the finish and the fall zones around the track.
#include "scenes/game_parts.hpp"

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "motion/adjust_ratio.hpp"
#include "scenes/behind_the_finish.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {
namespace {

using engine::Color;
using engine::MeshKind;
using engine::MeshRenderer;
using engine::Quat;
using engine::Scene;
using engine::SceneObject;
using engine::Vec3;

// The backdrop's mountains: boxes turned 45 degrees about the view axis, their top corners the
// summits, rising out of the low haze (kHazeHeight) that hides their lower halves. The range is
// 44 units wide, nine tenths of the view's width 80 units ahead on the reference screen shape,
// and its summits stay below the camera's horizon.
void mountainRange(Scene& scene, SceneObject& parent, const Palette& palette) {
  auto box = [&](Vec3 at, Vec3 size, float turn, Color color) {
    SceneObject& o = scene.create("Mountain", &parent);
    o.setLocalPosition(at);
    o.setLocalRotation(Quat::euler(0.0f, 0.0f, turn));
    o.setLocalScale(size);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = MeshKind::Box;
    r.color = color;
  };
  struct Peak {
    float x, top, size, z;
    Color color;
  };
  const Color far = palette.mountainFar, near = palette.mountainNear;
  const Peak peaks[] = {{-17.0f, -1.0f, 9.0f, 6.0f, far},  {-9.0f, 2.0f, 12.5f, 4.0f, far},
                        {0.5f, 3.5f, 13.5f, 5.0f, far},    {10.0f, 1.5f, 12.0f, 3.0f, far},
                        {17.5f, -0.5f, 9.0f, 6.5f, far},   {-13.0f, -3.0f, 9.0f, 1.0f, near},
                        {-3.5f, -1.5f, 10.0f, 0.0f, near}, {6.0f, -2.5f, 9.5f, 1.5f, near},
                        {14.0f, -3.5f, 8.0f, 0.5f, near}};
  for (const Peak& p : peaks) {
    const float half = p.size * 0.70710678f;  // centre to corner of the turned square
    box({p.x, p.top - half, p.z}, {p.size, p.size, 1.0f}, 45.0f, p.color);
  }
}

}  // namespace

void buildBackdrop(const GameParts& parts) {
  Scene& scene = parts.scene;
  const DesignerValues& v = parts.values;
  const GameAssets& a = parts.assets;
  // The backdrop: a range of distant mountains at the end of the view, framed again for the
  // screen's shape. It comes after the generator, so its creation step finds the finish.
  SceneObject& backdrop = scene.create("Backdrop");
  auto& place = backdrop.addComponent<BehindTheFinish>();
  place.distanceAhead = kBackdropDistance;
  place.cameraOffsetZ = v.cameraPosition.z - v.leaderStart.z;
  auto& framing = backdrop.addComponent<AdjustRatio>();
  framing.ReferenceResolution = v.ReferenceResolution;
  framing.ZoomFactor = v.ZoomFactor;
  mountainRange(scene, backdrop, a.palette);
}

void buildFallZones(const GameParts& parts) {
  Scene& scene = parts.scene;
  engine::Engine& engine = scene.engine();
  // Fall zones under and beside the whole length of the longest track.
  const float length = kTrackEndZ - kStartPlatformZ + 20.0f;
  const float midZ = (kTrackEndZ + kStartPlatformZ) * 0.5f;
  struct Zone {
    const char* name;
    Vec3 centre;
    Vec3 size;
  };
  const Zone zones[] = {
      {"LoseBelow", {0.0f, -5.0f, midZ}, {80.0f, 4.0f, length}},
      {"LoseLeft", {-kTrackHalfWidth - 6.0f, 2.0f, midZ}, {4.0f, 20.0f, length}},
      {"LoseRight", {kTrackHalfWidth + 6.0f, 2.0f, midZ}, {4.0f, 20.0f, length}},
  };
  for (const Zone& z : zones) {
    SceneObject& o = scene.create(z.name);
    o.setTag(tags::lose());
    o.setPosition(z.centre);
    engine.physics().setTrigger(engine.physics().addBox(o, z.size, kTrackLayer), true);
  }
}

}  // namespace crowdhop::scenes
