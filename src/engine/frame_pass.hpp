// FramePass: one frame step that a component class runs for all of its components at once, in a
// loop over data it keeps flat, instead of a call per component in the frame walk. A crowd of a
// million balls each with a frame step is a million calls, each reading its component, its
// object and whatever the step touches; a pass reads only the last.
//
// The scene makes one pass of each class the first time it is asked for it
// (`Scene::framePass<T>()`) and keeps it for its own life, across loads. Every frame, after the
// components' frame steps, it runs its passes in the order they were made. Which components a
// pass steps is the pass's to keep: its components join and leave it themselves, and since it
// may keep pointers into their objects from frame to frame, it compares Scene::revision, which
// counts the changes after which such a pointer may say something else (among them an object
// destroyed, shown or hidden).
#pragma once

namespace crowdhop::engine {

class Scene;

class FramePass {
 public:
  FramePass() = default;
  FramePass(const FramePass&) = delete;
  FramePass& operator=(const FramePass&) = delete;
  virtual ~FramePass() = default;

  virtual void run(Scene& scene) = 0;
};

}  // namespace crowdhop::engine
