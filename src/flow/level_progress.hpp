// LevelProgress: how far along the track the leader has come in this attempt, from 0 on the start
// platform to 1 on the finish, and the thin bar along the top of the screen that shows it. It
// only watches: nothing in the rules of a level reads it.
#pragma once

#include "common/lists.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class LevelProgress : public engine::Component {
 public:
  engine::SceneObject* leader = nullptr;
  // The bar's fill: anchored like its track, it grows from the track's left end.
  engine::ScreenElement* barFill = nullptr;
  float barWidth = 0.0f;  // reference pixels of the whole track
  float barLeft = 0.0f;   // offset of the track's left end from the anchor, reference pixels

  void onFirstFrame() override;
  void onFrame() override;

  // The furthest fraction of the track the leader reached while the attempt was undecided; 1 once
  // the level is won.
  float best() const { return best_; }

  // Where position p stands between the first and the last entry of the track list, along z,
  // clamped to 0..1; 0 when the list is missing or has no length.
  static float along(const ObjectList& track, engine::Vec3 p);

 private:
  void placeFill();
  float best_ = 0.0f;
};

}  // namespace crowdhop
