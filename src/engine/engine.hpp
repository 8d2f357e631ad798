// Engine: owns time, input, the scene and its manager, physics, routines, audio, haptics, the UI
// layout, settings, the log, random draws and the analytics seam, and runs one frame at a time.
//
// One frame (runFrame), unless the engine is paused:
//  1. the frame's input and real elapsed time are taken;
//  2. game time advances by real time x time scale; for every whole fixed step (0.02 s of game
//     time), at most 8 per frame: pending first-frame steps, every physics step, the physics
//     world step, then the contacts and trigger entries it began, to both objects;
//  3. pending first-frame steps, clicks on screen buttons (a press that a button keeps to itself
//     is withheld from the game), every frame step;
//  4. timed routines whose wait has elapsed resume;
//  5. every after-frame step;
//  6. a scene load requested during the frame takes effect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/haptics.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/random.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"

namespace crowdhop::engine {

struct EngineConfig {
  // The folder for the settings file and the analytics events; empty keeps both in memory, as
  // does a folder that another copy of the game holds.
  std::string dataDir;
  uint64_t seed = 1;
  // Class construction of the game's component classes, run once when the engine starts.
  std::vector<void (*)()> classConstructors;
  // Replaces the default analytics sink (JSON Lines in dataDir, or in memory without one).
  std::unique_ptr<AnalyticsKit> analytics;
  // Replaces the default log channels (standard output and standard error).
  bool quietLog = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Time& time() { return time_; }
  Input& input() { return input_; }
  Scene& scene() { return *scene_; }
  SceneManager& scenes() { return *scenes_; }
  Physics& physics() { return physics_; }
  RoutineScheduler& routines() { return *routines_; }
  Audio& audio() { return audio_; }
  Haptics& haptics() { return haptics_; }
  Ui& ui() { return ui_; }
  Settings& settings() { return *settings_; }
  Log& log() { return log_; }
  Random& random() { return *random_; }
  void setRandom(std::unique_ptr<Random> r) { random_ = std::move(r); }
  AnalyticsKit& analytics() { return *analytics_; }
  const std::string& dataDir() const { return dataDir_; }

  // Loads a scene at once (the app's first scene), running its creation steps.
  void start(int buildIndex);
  // Whether the scene was loaded by start() or at the end of the last frame and has not run its
  // first-frame steps yet. Until it has, it shows what those steps hide (both result screens,
  // the confetti, the tutorial at any level): a frontend draws no such scene, and shows its last
  // picture again instead.
  bool sceneAwaitsFirstFrame() const { return awaitsFirstFrame_; }
  // Runs one frame; returns how far game time has run into the next physics step (0..1), for
  // drawing transforms interpolated between the last two steps.
  float runFrame(const InputFrame& input, double realSeconds);
  // The engine's own pause (the window or page lost focus): while paused, runFrame runs no step
  // of any kind and no time passes, scaled or unscaled, so the game, its routines and real-time
  // fades all stand still; the time scale the game set is left alone.
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // Called before every physics step (a renderer keeps the previous transforms with it).
  void setPhysicsStepListener(std::function<void()> f) { physicsListener_ = std::move(f); }
  // Called right after every frame's frame steps (tools trace the game state there).
  void setFrameStepsListener(std::function<void()> f) { frameListener_ = std::move(f); }
  // More watchers at the same point, called after that one in the order they were added (a run's
  // attempt log watches beside its trace). The handle removes the watcher again.
  int addFrameStepsWatcher(std::function<void()> f);
  void removeFrameStepsWatcher(int handle);
  // Called at the start of every frame with what the frame runs on (a replay records it there).
  void setFrameInputListener(std::function<void(const InputFrame&, double realSeconds)> f) {
    inputListener_ = std::move(f);
  }

 private:
  void physicsStep();
  void deliverEvents();

  std::string dataDir_;
  Log log_;
  Time time_;
  Input input_;
  Physics physics_;
  Audio audio_;
  Haptics haptics_;
  Ui ui_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<AnalyticsKit> analytics_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SceneManager> scenes_;
  std::function<void()> physicsListener_;
  std::function<void()> frameListener_;
  std::vector<std::pair<int, std::function<void()>>> frameWatchers_;
  int nextWatcher_ = 0;
  bool paused_ = false;
  bool awaitsFirstFrame_ = false;
  std::function<void(const InputFrame&, double)> inputListener_;
};

}  // namespace crowdhop::engine
