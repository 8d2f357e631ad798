// Game time: one global time scale that survives scene loads, scaled and unscaled frame time,
// and the fixed physics step.
#pragma once

namespace crowdhop::engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr int kMaxStepsPerFrame = 8;
  // The longest real frame a frontend hands over: a longer one (a stall, a dragged window) is
  // not worth catching up on. Replays hold frame times from 0 to this.
  static constexpr double kMaxFrameSeconds = 0.25;

  float timeScale() const { return timeScale_; }
  // Negative scales make no sense for game time; they are taken as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }

  // Seconds of game time since the engine started (scaled).
  double time() const { return time_; }
  // Seconds of real time since the engine started.
  double unscaledTime() const { return unscaledTime_; }
  // Scaled frame time in frame steps; the fixed step inside physics steps.
  float deltaTime() const { return inPhysicsStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  bool inPhysicsStep() const { return inPhysicsStep_; }
  long long frameCount() const { return frameCount_; }

 private:
  friend class Engine;
  float timeScale_ = 1.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  double accumulator_ = 0.0;
  bool inPhysicsStep_ = false;
  long long frameCount_ = 0;
};

}  // namespace crowdhop::engine
