// CrowdCount: the size of the crowd during the run, as a number in a bubble over the front ball.
// It keeps a world label (a child of its object) that shows the number of entries of the crowd
// list, follows the front ball along the track at a steady height, pops briefly whenever the
// number changes (a gate multiplied or took balls), and hides once the crowd is gone or the
// finish has begun counting it (the finish's own counter takes over). It only watches: nothing
// in the rules of a level reads it.
#pragma once

#include <cstddef>

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class CrowdCount : public engine::Component {
 public:
  // Seconds a pop lasts, and how much larger the bubble starts it.
  static constexpr float kPopSeconds = 0.3f;
  static constexpr float kPopGrowth = 0.5f;

  engine::TextLabel* label = nullptr;  // on a child of this object, whose scale pops
  float lift = 2.5f;                   // above the front ball's height at the start

  void onFirstFrame() override;
  void onPhysicsStep() override;
  void onFrame() override;

  // How large the bubble is `seconds` after a pop began.
  static float popScale(float seconds);

 private:
  void follow();

  float baseHeight_ = 0.0f;
  size_t shown_ = 0;
  float popAge_ = kPopSeconds;
  bool counted_ = false;  // a number has been shown in this attempt
};

}  // namespace crowdhop
