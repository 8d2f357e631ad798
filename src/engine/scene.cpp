// The scene: object lifetime, step lists walked safely while objects come and go, and loads.
#include "engine/scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace crowdhop::engine {

// Id 0 is taken by the empty name from the start, so names_ and nameIds_ stay in step and
// nameId("") returns 0 without adding an entry.
Scene::Scene(Engine& engine) : engine_(engine) {
  names_.emplace_back("");
  nameIds_[""] = 0;
}

// Works in three passes: routines and components are ended for all objects before any physics part
// is removed, and the memory goes last. cancelAll() also clears the owner pointers, so frames
// still waiting in the scheduler do not point at components that are gone.
Scene::~Scene() {
  // Destroy everything, children before parents do not matter: components first, then objects.
  objects_.forEach([&](uint32_t, SceneObject& o) {
    for (Component* c = o.components_; c; c = c->next_) {
      c->destroyed_ = true;
      RoutineScheduler::cancelAll(*c);
    }
  });
  objects_.forEach([&](uint32_t, SceneObject& o) { engine_.physics().removeParts(o); });
  objects_.clear();
}

// An id is the name's index in names_, and entries are not removed here, so ids stay valid for the
// scene's life. The first new name gets 1, because the empty name holds 0.
uint32_t Scene::nameId(std::string_view name) {
  std::string key(name);
  if (auto it = nameIds_.find(key); it != nameIds_.end()) return it->second;
  const auto id = static_cast<uint32_t>(names_.size());
  names_.push_back(key);
  nameIds_.emplace(std::move(key), id);
  return id;
}

SceneObject& Scene::create(std::string_view name, SceneObject* parent) {
  const uint32_t id = nameId(name);
  // The slot index is only known once emplaced; objects keep it for tools.
  auto [slot, obj] = objects_.emplace(parent ? 1 : 0, *this, id, 0u);
  // free() erases the object from the pool by this slot, so it has to match the index that emplace
  // returned.
  obj->slot_ = slot;
  if (parent) obj->setParent(parent);
  return *obj;
}

// Every component is queued for creation, even one without a creation step, because runsSteps()
// refuses a component until created_ is set.
void Scene::attach(Component* c, uint8_t steps) {
  pendingCreate_.push_back(c);
  if (steps & kStepFrame) {
    frameList_.push_back(c);
    c->inFrameList_ = true;
  }
  if (steps & kStepPhysics) physicsList_.push_back(c);
  if (steps & kStepAfterFrame) afterFrameList_.push_back(c);
}

SceneObject& Scene::instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation) {
  // Everything queued past this mark belongs to the new hierarchy. With 3 entries waiting and a
  // template that adds 2, entries 3 and 4 are taken out and the queue goes back to 3.
  const size_t mark = pendingCreate_.size();
  SceneObject& root = tmpl.build(*this);
  // The placement comes before the creation steps, so that onCreate() already sees the final
  // position and rotation.
  root.setPosition(position);
  root.setRotation(rotation);
  if (building_) return root;
  // The new hierarchy's creation steps run now, in the order its components were added.
  std::vector<Component*> mine(pendingCreate_.begin() + static_cast<std::ptrdiff_t>(mark),
                               pendingCreate_.end());
  // The queue is cut back before the steps run, so a nested instantiate() takes a mark of its own,
  // and components added by onCreate() wait for runPendingCreation().
  pendingCreate_.resize(mark);
  // Keeps collectGarbage() from freeing anything while `mine` holds plain pointers to components.
  ++walking_;
  for (Component* c : mine) {
    if (c->destroyed_ || c->created_) continue;
    c->created_ = true;
    if (c->steps_ & kStepFirstFrame) pendingFirstFrame_.push_back(c);
    if (c->steps_ & kStepCreate) c->onCreate();
  }
  --walking_;
  return root;
}

void Scene::runPendingCreation() {
  ++walking_;
  // Walks by index and reads the size again each time, because onCreate() may add components. They
  // are handled in this same call, and growth of the vector does no harm.
  for (size_t i = 0; i < pendingCreate_.size(); ++i) {
    Component* c = pendingCreate_[i];
    if (c->destroyed_ || c->created_) continue;
    c->created_ = true;
    if (c->steps_ & kStepFirstFrame) pendingFirstFrame_.push_back(c);
    if (c->steps_ & kStepCreate) c->onCreate();
  }
  pendingCreate_.clear();
  // A burst of new objects (a whole scene, a big crowd) must not keep its queue for good.
  if (pendingCreate_.capacity() > 4096) pendingCreate_.shrink_to_fit();
  --walking_;
}

void Scene::endBuild() {
  // Cleared before the queue runs, so an instantiate() made inside a creation step runs its own
  // creation steps at once.
  building_ = false;
  runPendingCreation();
}

// A component that has a first-frame step takes none of the walked steps until that step has run;
// one without it needs only to be created, alive and shown.
bool Scene::runsSteps(const Component& c) const {
  if (c.destroyed_ || !c.created_) return false;
  if ((c.steps_ & kStepFirstFrame) && !c.started_) return false;
  return c.object_->activeInHierarchy();
}

void Scene::runPendingFirstFrames() {
  if (pendingFirstFrame_.empty()) return;
  ++walking_;
  std::vector<Component*> waiting;  // on hidden objects: they start once shown
  for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
    Component* c = pendingFirstFrame_[i];
    if (c->destroyed_ || c->started_) continue;
    if (!c->object_->activeInHierarchy()) {
      waiting.push_back(c);
      continue;
    }
    c->started_ = true;
    c->onFirstFrame();
  }
  // The loop has looked at every entry, including those added while it ran, so only the hidden
  // ones need to be kept.
  pendingFirstFrame_ = std::move(waiting);
  --walking_;
}

template <bool kFrame, class F>
void Scene::walk(std::vector<Component*>& list, F&& f) {
  ++walking_;
  const size_t n = list.size();  // components added during the walk join from the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Sleep concerns the frame step alone: a sleeping component still takes its physics and
    // after-frame steps.
    if (kFrame && c->frameAsleep_) continue;
    if (runsSteps(*c)) f(*c);
  }
  --walking_;
}

void Scene::sleepFrame(Component& c) {
  if (!(c.steps_ & kStepFrame) || c.frameAsleep_) return;
  c.frameAsleep_ = true;
  if (c.inFrameList_) ++frameSleepers_;
}

void Scene::wakeFrame(Component& c) {
  if (!(c.steps_ & kStepFrame)) return;
  if (c.frameAsleep_ && c.inFrameList_ && frameSleepers_ > 0) --frameSleepers_;
  c.frameAsleep_ = false;
  // A component that collectGarbage() took out of the list returns at its end, so its place in the
  // step order can change. If a walk is under way, it joins from the next one.
  if (!c.inFrameList_ && !c.destroyed_) {
    frameList_.push_back(&c);
    c.inFrameList_ = true;
  }
}

void Scene::runFrameSteps() {
  walk<true>(frameList_, [](Component& c) { c.onFrame(); });
  ++walking_;  // what a pass destroys goes once no step runs, as in a walk
  for (size_t i = 0; i < passes_.size(); ++i) passes_[i]->run(*this);
  --walking_;
}
void Scene::runPhysicsSteps() {
  walk(physicsList_, [](Component& c) { c.onPhysicsStep(); });
}
void Scene::runAfterFrameSteps() {
  walk(afterFrameList_, [](Component& c) { c.onAfterFrame(); });
}

// The flag is set before anything else, so an object reached twice is queued for freeing once.
// Colliders are only disabled here; free() removes them later, when no step is running.
void Scene::destroyRecursive(SceneObject& o) {
  if (o.destroyed_) return;
  o.destroyed_ = true;
  for (Component* c = o.components_; c; c = c->next_) {
    c->destroyed_ = true;
    RoutineScheduler::cancelAll(*c);
  }
  if (SphereCollider* s = o.sphereCollider()) engine_.physics().setEnabled(*s, false);
  if (BoxCollider* b = o.boxCollider()) engine_.physics().setEnabled(*b, false);
  garbage_.push_back(&o);
  for (SceneObject* c = o.firstChild_; c; c = c->nextSibling_) destroyRecursive(*c);
}

void Scene::destroy(SceneObject& object) {
  if (!object.destroyed_) noteChange();  // from now on it takes no steps
  destroyRecursive(object);
  listsDirty_ = true;
}

void Scene::free(SceneObject& o) {
  noteChange();  // its memory may hold another object soon
  o.setParent(nullptr);
  // Children were queued too; detach them so no pointer to this object survives.
  while (o.firstChild_) o.firstChild_->setParent(nullptr);
  engine_.physics().removeParts(o);
  objects_.erase(o.slot_);
}

void Scene::collectGarbage() {
  if (walking_ > 0) return;
  // With 100 components listed, 24 sleepers (96 < 100) are left alone and 25 (100 >= 100) start
  // the compaction. Destroyed ones are skipped here, since the sweep below takes them.
  if (frameSleepers_ > 0 && frameSleepers_ * 4 >= frameList_.size()) {
    std::erase_if(frameList_, [](Component* c) {
      if (!c->frameAsleep_ || c->destroyed_) return false;
      c->inFrameList_ = false;
      return true;
    });
    frameSleepers_ = 0;
  }
  if (garbage_.empty()) return;
  auto dead = [](Component* c) { return c->destroyed_; };
  // The step lists hold plain pointers, so they must drop destroyed components before free()
  // releases the memory.
  if (listsDirty_) {
    std::erase_if(frameList_, dead);
    std::erase_if(physicsList_, dead);
    std::erase_if(afterFrameList_, dead);
    std::erase_if(pendingFirstFrame_, dead);
    std::erase_if(pendingCreate_, dead);
    listsDirty_ = false;
  }
  std::vector<SceneObject*> g = std::move(garbage_);
  garbage_.clear();
  for (SceneObject* o : g) free(*o);
}

void Scene::destroyAllButKept() {
  std::vector<SceneObject*> roots;
  objects_.forEach([&](uint32_t, SceneObject& o) {
    // Only the root's keep_ counts: a child marked as kept still goes when its root is not kept.
    if (!o.parent_ && !o.keep_ && !o.destroyed_) roots.push_back(&o);
  });
  for (SceneObject* r : roots) destroyRecursive(*r);
  noteChange();
  listsDirty_ = true;
  collectGarbage();
}

SceneObject* Scene::find(std::string_view name) const {
  auto it = nameIds_.find(std::string(name));
  if (it == nameIds_.end()) return nullptr;
  SceneObject* found = nullptr;
  const_cast<ArenaPool<SceneObject>&>(objects_).forEach([&](uint32_t, SceneObject& o) {
    // The walk has no early exit, so the check on `found` is what makes the first match win.
    if (!found && !o.destroyed_ && o.nameId_ == it->second) found = &o;
  });
  return found;
}

void SceneManager::addScene(int buildIndex, std::string name, Builder builder) {
  builders_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

void SceneManager::loadScene(int buildIndex) {
  pending_ = buildIndex;
}

const std::string& SceneManager::activeSceneName() const {
  static const std::string none;
  auto it = builders_.find(active_);
  return it == builders_.end() ? none : it->second.name;
}

bool SceneManager::applyPendingLoad() {
  if (!pending_) return false;
  const int index = *pending_;
  // Reset before the builder runs, so a loadScene() called while building stays pending for the
  // next call.
  pending_.reset();
  auto it = builders_.find(index);
  // An unknown index is turned away before anything is destroyed, so the current scene stays as it
  // was.
  if (it == builders_.end()) {
    scene_.engine().log().warn("no scene with build index " + std::to_string(index));
    return false;
  }
  scene_.destroyAllButKept();
  active_ = index;
  ++loads_;
  scene_.beginBuild();
  it->second.builder(scene_);
  scene_.endBuild();
  scene_.collectGarbage();
  return true;
}

}  // namespace crowdhop::engine
