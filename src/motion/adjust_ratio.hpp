// AdjustRatio: moves its object along its own axes by an amount that grows with the difference
// between the screen's aspect ratio and the reference one, so a view framed for one screen shape
// is framed again for taller or wider screens.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace crowdhop {

class AdjustRatio : public engine::Component {
 public:
  engine::Vec2 ReferenceResolution;           // scene data, pixels
  engine::Vec3 ZoomFactor{1.0f, 1.0f, 1.0f};  // world units per unit of aspect difference
  engine::Vec3 OriginPosition;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace crowdhop
