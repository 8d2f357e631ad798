// Screen layout of ScreenElements and click routing.
#include "engine/ui.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "engine/visuals.hpp"

namespace crowdhop::engine {

float Ui::scaleFor(int screenWidth, int screenHeight) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  Vec2 ref = referenceResolution;
  // A square screen counts as portrait here. With a 1080 x 1920 reference, a 1920 x 1080 screen
  // gets scale 1; unturned it would get 0.5625.
  if ((screenWidth > screenHeight) != (ref.x > ref.y)) ref = {ref.y, ref.x};
  return std::min(static_cast<float>(screenWidth) / ref.x,
                  static_cast<float>(screenHeight) / ref.y);
}

ScreenRect Ui::rectOf(const ScreenElement& e, int screenWidth, int screenHeight) const {
  const float s = scaleFor(screenWidth, screenHeight);
  const Vec2 anchorPx{e.anchor.x * static_cast<float>(screenWidth),
                      e.anchor.y * static_cast<float>(screenHeight)};
  // The anchor follows the real screen size; only offset and size are scaled.
  return ScreenRect{anchorPx + e.offset * s, e.size * s};
}

ScreenElement* Ui::click(Scene& scene, Vec2 position, int screenWidth, int screenHeight) const {
  ScreenElement* best = nullptr;
  scene.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    auto* e = o.getComponent<ScreenElement>();
    if (!e || !e->onClick || e->destroyed()) return;
    if (!rectOf(*e, screenWidth, screenHeight).contains(position)) return;
    // On equal order the element visited later wins, hence >= and not >.
    if (!best || e->order >= best->order) best = e;
  });
  if (!best) return nullptr;
  // Runs after the walk has ended, so a handler that changes the scene does not do so
  // mid-iteration.
  best->onClick();
  return best;
}

}  // namespace crowdhop::engine
