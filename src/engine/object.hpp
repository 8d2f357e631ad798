// SceneObject: a named, tagged object in a scene with a transform, children, components and
// optional physics parts. Objects are created and destroyed only through their Scene.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/tag.hpp"

namespace crowdhop::engine {

class Scene;
class Engine;
struct SphereCollider;
struct BoxCollider;
struct RigidBody;

class SceneObject {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  SceneObject(Scene& scene, uint32_t nameId, uint32_t slot);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  std::string_view name() const;
  void setName(std::string_view name);

  Tag tag() const { return tag_; }
  void setTag(Tag tag) {
    if (tag_ == tag) return;
    tag_ = tag;
    changed();
  }
  bool compareTag(Tag tag) const { return tag_ == tag; }

  // Show or hide. A hidden object, or one under a hidden parent, takes no steps, touches nothing
  // and is not drawn.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active) {
    if (active_ != active) changed();  // whether it and its children take steps
    active_ = active;
    if (sphere_ != kNone) sphereChanged();
    if (boxBelow_) boxMoved();
  }

  // World-space transform.
  // A root's world position is its local one, read here without a call: most moving objects
  // (a crowd's balls, the leader) are roots.
  Vec3 position() const { return parent_ ? positionUnderParent() : positionSlot(); }
  void setPosition(Vec3 world) {
    if (parent_)
      setPositionUnderParent(world);
    else
      setLocalPosition(world);
  }
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 forward() const { return rotation().rotate(Vec3::forward()); }
  Vec3 right() const { return rotation().rotate(Vec3::right()); }
  Vec3 up() const { return rotation().rotate(Vec3::up()); }
  // Local transform, relative to the parent.
  Vec3 localPosition() const { return positionSlot(); }
  void setLocalPosition(Vec3 p) {
    positionSlot() = p;
    if (boxBelow_) boxMoved();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q;
    if (boxBelow_) boxMoved();
  }
  // Where the local position is kept, for code that asks the cache for it ahead of use.
  const Vec3* localPositionAddress() const { return &positionSlot(); }
  // Where a root's world position is kept, for code that moves a crowd without a call per
  // object: a write there is setPosition for as long as the scene's revision stays the same.
  // nullptr under a parent, or when a box moves with the object (the physics must hear of that).
  Vec3* directPosition() { return parent_ || boxBelow_ ? nullptr : &positionSlot(); }
  Vec3 localScale() const { return localScale_; }
  // Where the local scale is kept, for code that drives many objects' scales without a call per
  // object: a write there is setLocalScale for as long as the scene's revision stays the same.
  // nullptr while the object carries a sphere or a box moves with it (the physics must hear of
  // those).
  Vec3* directLocalScale() { return sphere_ != kNone || boxBelow_ ? nullptr : &localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    if (sphere_ != kNone) sphereChanged();
    if (boxBelow_) boxMoved();
  }
  // Scale of the object in the world (product of the local scales up the hierarchy).
  Vec3 lossyScale() const;

  SceneObject* parent() const { return parent_; }
  // Attaches under a new parent (or none), keeping the local transform values.
  void setParent(SceneObject* parent);
  size_t childCount() const;
  // nullptr when there is no child at that index.
  SceneObject* child(size_t index) const;

  template <class T, class... A>
  T& addComponent(A&&... args);
  // The first component of type T (or derived from it), nullptr when there is none.
  template <class T>
  T* getComponent() const;
  Component* firstComponent() const { return components_; }
  static Component* nextComponent(const Component& c) { return c.next_; }

  // Physics parts; nullptr when the object has none.
  SphereCollider* sphereCollider() const;
  BoxCollider* boxCollider() const;
  RigidBody* rigidBody() const;

  void keepAcrossLoads() { keep_ = true; }
  bool keptAcrossLoads() const { return keep_; }
  bool destroyed() const { return destroyed_; }

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  uint32_t slot() const { return slot_; }

 private:
  friend class Scene;
  friend class Physics;
  void attach(Component* c, uint8_t steps);
  void sphereChanged();
  // Tells the scene that a pointer kept into this object may no longer say the same.
  void changed();
  Vec3 positionUnderParent() const;
  void setPositionUnderParent(Vec3 world);
  // The physics keeps the boxes' world shapes while nothing they depend on changes: every change
  // to the transform or the shown flag of a box's object or of one of its parents tells it.
  void boxMoved();
  // Marks this object and its parents as ones whose changes move a box.
  void watchForBox();
  Vec3& positionSlot() { return sphere_ == kNone ? ownPosition_ : *spherePosition(); }
  const Vec3& positionSlot() const { return sphere_ == kNone ? ownPosition_ : *spherePosition(); }
  Vec3* spherePosition() const {
    Vec3* p;
    std::memcpy(&p, &ownPosition_, sizeof p);
    return p;
  }
  void setSpherePosition(Vec3* p) { std::memcpy(static_cast<void*>(&ownPosition_), &p, sizeof p); }

  Scene* scene_;
  SceneObject* parent_ = nullptr;
  SceneObject* firstChild_ = nullptr;
  SceneObject* nextSibling_ = nullptr;
  Component* components_ = nullptr;
  // The local position; while the object carries a sphere, these twelve bytes hold instead the
  // address of its place in the physics' flat array of sphere positions (a crowd's step then
  // reads them side by side, and an object stays at 96 bytes).
  Vec3 ownPosition_;
  static_assert(sizeof(Vec3) >= sizeof(Vec3*));
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  uint32_t nameId_;
  uint32_t slot_;
  uint32_t sphere_ = kNone;
  Tag tag_;
  // One byte of flags keeps an object at 96 bytes: a crowd ball is two objects. The physics
  // finds a box or a body by its object: few objects have one.
  bool active_ : 1 = true;
  bool keep_ : 1 = false;
  bool destroyed_ : 1 = false;
  bool boxBelow_ : 1 = false;  // it or an object below it carries a box collider
  bool hasBox_ : 1 = false;
  bool hasBody_ : 1 = false;
};

template <class T, class... A>
T& SceneObject::addComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  T* c = new T(std::forward<A>(args)...);  // owned by this object; freed by the scene
  attach(c, stepsOf<T>());
  return *c;
}

template <class T>
T* SceneObject::getComponent() const {
  for (Component* c = components_; c; c = c->next_)
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

}  // namespace crowdhop::engine
