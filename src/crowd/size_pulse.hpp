// SizePulse: the size pulse of every crowd ball whose pulse runs, in one pass per frame, after the
// frame steps: SavePos's frame step for a whole crowd, reading for each ball only its SavePos and
// its body's scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/frame_pass.hpp"
#include "engine/math.hpp"

namespace crowdhop {

class SavePos;

// A ball takes part from its first frame until its body rests at size 2 (or it has no body and
// no growing to do), and again after a gate tells it to grow. Its pulse runs in a frame when its
// SavePos's frame step would: while it is not destroyed and its object is shown (a hidden ball
// keeps its place and misses those frames; a ball a subtraction took from the crowd is not
// hidden that way, only its body's mesh and its sphere are switched off, so its pulse runs on).
// Balls are independent of one another and of every other frame step but for the crowd list's
// front ball, which never grows, so one pass after the walk gives each ball the sizes its own
// frame step would have.
class SizePulse final : public engine::FramePass {
 public:
  void join(SavePos& ball);
  void leave(SavePos& ball);
  void run(engine::Scene& scene) override;

  // The balls taking part (for tests and tools).
  size_t size() const { return entries_.size() - gone_; }

 private:
  struct Entry {
    SavePos* ball;  // nullptr once it has left, until the entries are packed again
    // Its body's local scale, written directly: set while the ball's frame step runs and its
    // body carries nothing the physics must hear of, as found at `revision_`; else nullptr, and
    // the pass goes through the objects.
    engine::Vec3* scale;
  };
  static engine::Vec3* directScale(SavePos& ball);
  void leaveAt(size_t index);
  void pack();

  std::vector<Entry> entries_;
  size_t gone_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace crowdhop
