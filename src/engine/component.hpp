// Component: the base of every game component. The engine calls its steps in the frame order of
// Engine::runFrame; a component only overrides the steps it needs, and only those are called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/contact.hpp"
#include "engine/routine.hpp"
#include "engine/small_alloc.hpp"

namespace crowdhop::engine {

class SceneObject;
class Engine;
struct Collider;

enum StepBits : uint8_t {
  kStepCreate = 1 << 0,
  kStepFirstFrame = 1 << 1,
  kStepFrame = 1 << 2,
  kStepPhysics = 1 << 3,
  kStepAfterFrame = 1 << 4,
  kStepContact = 1 << 5,
  kStepTrigger = 1 << 6,
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Components come from the small-object slab: a crowd's components, made one after another,
  // sit side by side. The destructor is virtual, so the sized delete gets the dynamic size.
  static void* operator new(size_t size) { return smallAlloc(size); }
  static void operator delete(void* p, size_t size) noexcept { smallFree(p, size); }
  // An over-aligned component keeps the global aligned forms.
  static void* operator new(size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* p, size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, size, align);
  }

  virtual void onCreate() {}      // creation step, once, when the object is made
  virtual void onFirstFrame() {}  // before the object's first physics or frame step
  virtual void onFrame() {}       // frame step
  virtual void onPhysicsStep() {}
  virtual void onAfterFrame() {}
  virtual void onContact(const Contact&) {}
  virtual void onTriggerEnter(const Collider&) {}

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  bool destroyed() const { return destroyed_; }
  // The steps its class overrides (StepBits).
  uint8_t steps() const { return steps_; }

  // Starts a timed routine owned by this component: it runs now up to its first wait.
  void startRoutine(Routine routine);

 protected:
  // A component with a frame step can leave the frame walk while it has nothing to do, so that
  // a large crowd at rest costs nothing per frame; its other steps go on. Woken, it steps again
  // from the next frame walk (at once if that walk has not passed it yet).
  void sleepFrameSteps();
  void wakeFrameSteps();

 private:
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;
  friend struct Routine::promise_type;

  SceneObject* object_ = nullptr;
  Component* next_ = nullptr;  // next component of the same object
  Routine::promise_type* routines_ = nullptr;
  uint8_t steps_ = 0;
  // One byte of flags leaves the last six bytes to the derived class's first fields.
  bool created_ : 1 = false;
  bool started_ : 1 = false;  // first-frame step done
  bool destroyed_ : 1 = false;
  bool frameAsleep_ : 1 = false;
  bool inFrameList_ : 1 = false;
};

// Which steps a component class overrides, found at compile time so that the step lists only
// hold components with something to do.
template <class T>
constexpr uint8_t stepsOf() {
  uint8_t s = 0;
  if (!std::is_same_v<decltype(&T::onCreate), decltype(&Component::onCreate)>) s |= kStepCreate;
  if (!std::is_same_v<decltype(&T::onFirstFrame), decltype(&Component::onFirstFrame)>)
    s |= kStepFirstFrame;
  if (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>) s |= kStepFrame;
  if (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
    s |= kStepPhysics;
  if (!std::is_same_v<decltype(&T::onAfterFrame), decltype(&Component::onAfterFrame)>)
    s |= kStepAfterFrame;
  if (!std::is_same_v<decltype(&T::onContact), decltype(&Component::onContact)>) s |= kStepContact;
  if (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)>)
    s |= kStepTrigger;
  return s;
}

}  // namespace crowdhop::engine
