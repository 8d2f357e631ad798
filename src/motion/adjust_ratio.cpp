// AdjustRatio: framing for the screen's aspect ratio.
#include "motion/adjust_ratio.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void AdjustRatio::onFirstFrame() {
  OriginPosition = object().position();
}

void AdjustRatio::onFrame() {
  if (ReferenceResolution.x == 0.0f || ReferenceResolution.y == 0.0f) return;
  const engine::Input& input = engine().input();
  // A window reported with no area (minimised) has no aspect ratio: keep the last framing
  // rather than sending the object to infinity.
  if (input.screenWidth() <= 0 || input.screenHeight() <= 0) return;
  const float screen =
      static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight());
  const float r = (ReferenceResolution.x / ReferenceResolution.y) / screen;
  const float k = 1.0f - r;
  const engine::SceneObject& o = object();
  object().setPosition(OriginPosition + (o.forward() * k) * ZoomFactor.z +
                       (o.right() * k) * ZoomFactor.x + (o.up() * k) * ZoomFactor.y);
}

}  // namespace crowdhop
