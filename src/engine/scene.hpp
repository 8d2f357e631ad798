// Scene: every live object of the running game (the active scene's and those kept across loads),
// the step lists that the engine walks, deferred destruction, and instantiation of templates.
// SceneManager: scenes by build index and deferred loads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/frame_pass.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/pool.hpp"
#include "engine/templates.hpp"

namespace crowdhop::engine {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // A new, empty object at the origin. Components added to it get their creation step before
  // the next step the engine walks (at once when made by instantiate()).
  SceneObject& create(std::string_view name, SceneObject* parent = nullptr);
  // Builds a copy of the template at a world position and rotation; its creation steps run at
  // once, except while a scene is being built, when they run in scene order after the builder.
  SceneObject& instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation);
  // Destroys the object and its children at the end of the current step; from now on they take
  // no steps, touch nothing, and their routines end.
  void destroy(SceneObject& object);

  // The first live object with that name, for tools and tests.
  SceneObject* find(std::string_view name) const;
  size_t objectCount() const { return objects_.size(); }
  template <class F>
  void forEachObject(F&& f) {
    objects_.forEach([&](uint32_t, SceneObject& o) {
      if (!o.destroyed_) f(o);
    });
  }

  Engine& engine() const { return engine_; }

  // Counts the changes after which a pointer kept into an object may no longer say the same: an
  // object destroyed or freed, shown or hidden, a sphere added or removed, a parent, a component
  // or a tag changed, a box put below. Code that keeps such pointers from step to step (the
  // crowd's follower chain, its size pulse) compares it instead of looking at every object again.
  uint64_t revision() const { return revision_; }
  void noteChange() { ++revision_; }

  // The scene's pass of class T (see FramePass), made the first time it is asked for.
  template <class T>
  T& framePass() {
    for (const std::unique_ptr<FramePass>& p : passes_) {
      FramePass& pass = *p;
      if (typeid(pass) == typeid(T)) return static_cast<T&>(pass);
    }
    return static_cast<T&>(*passes_.emplace_back(std::make_unique<T>()));
  }

  // Name table used by SceneObject.
  uint32_t nameId(std::string_view name);
  std::string_view nameOf(uint32_t id) const { return names_[id]; }

  // --- used by the engine's frame loop ---
  void runPendingCreation();
  void runPendingFirstFrames();
  void runFrameSteps();
  void runPhysicsSteps();
  void runAfterFrameSteps();
  // Frees destroyed objects once no step list is being walked.
  void collectGarbage();
  // Destroys every object not kept across loads (and frees them).
  void destroyAllButKept();
  // Builder phase: instantiate() defers creation steps until endBuild().
  void beginBuild() { building_ = true; }
  void endBuild();
  void attach(Component* c, uint8_t steps);
  // See Component::sleepFrameSteps.
  void sleepFrame(Component& c);
  void wakeFrame(Component& c);

 private:
  template <bool kFrame = false, class F>
  void walk(std::vector<Component*>& list, F&& f);
  void destroyRecursive(SceneObject& o);
  void free(SceneObject& o);
  bool runsSteps(const Component& c) const;

  Engine& engine_;
  // Objects made under a parent live apart from roots: a crowd's balls are roots, and a pass
  // over them does not stream through their bodies.
  ArenaPool<SceneObject> objects_;
  std::vector<Component*> pendingCreate_;
  std::vector<Component*> pendingFirstFrame_;
  std::vector<Component*> frameList_, physicsList_, afterFrameList_;
  std::vector<SceneObject*> garbage_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> nameIds_;
  int walking_ = 0;
  bool building_ = false;
  uint64_t revision_ = 0;
  // Run after every frame walk; they outlive the objects, whose components leave them as they go.
  std::vector<std::unique_ptr<FramePass>> passes_;
  bool listsDirty_ = false;
  // Components asleep but still in the frame list: the walk passes over them, and they leave
  // it once they are a quarter of it, so a crowd whose balls settle a few at a time is not
  // compacted in every frame.
  size_t frameSleepers_ = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Scene& scene) : scene_(scene) {}
  void addScene(int buildIndex, std::string name, Builder builder);
  // Requests a load; it takes effect after the current frame's steps. The last request wins.
  void loadScene(int buildIndex);
  int activeSceneIndex() const { return active_; }
  const std::string& activeSceneName() const;
  bool loadPending() const { return pending_.has_value(); }
  bool hasScene(int buildIndex) const { return builders_.count(buildIndex) != 0; }
  // Applies a pending load: destroys what is not kept, builds the new scene, runs its creation
  // steps in scene order. Returns whether a load happened.
  bool applyPendingLoad();
  long long loadCount() const { return loads_; }

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  Scene& scene_;
  std::unordered_map<int, Entry> builders_;
  std::optional<int> pending_;
  int active_ = -1;
  long long loads_ = 0;
};

}  // namespace crowdhop::engine
