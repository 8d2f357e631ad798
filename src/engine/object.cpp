// SceneObject transforms, hierarchy and parts, and the Component base.
#include "engine/object.hpp"

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"

namespace crowdhop::engine {

// Works out world transforms on demand by walking up the parents, so no world value is stored in
// an object. Children and components hang in singly linked lists, in the order they were added.
// Changes to the tree are passed on to the scene and, where a sphere or box is concerned, to the
// physics. A component reaches both through its object, and its routines are cancelled when it is
// destroyed.
Component::~Component() {
  RoutineScheduler::cancelAll(*this);
}

Engine& Component::engine() const {
  return object_->engine();
}

void Component::startRoutine(Routine routine) {
  engine().routines().start(*this, std::move(routine));
}

void Component::sleepFrameSteps() {
  object_->scene().sleepFrame(*this);
}
void Component::wakeFrameSteps() {
  object_->scene().wakeFrame(*this);
}

SceneObject::SceneObject(Scene& scene, uint32_t nameId, uint32_t slot)
    : scene_(&scene), nameId_(nameId), slot_(slot) {}

SceneObject::~SceneObject() {
  for (Component* c = components_; c;) {
    // Read before the delete, which frees the node that holds the link.
    Component* next = c->next_;
    delete c;
    c = next;
  }
}

std::string_view SceneObject::name() const {
  return scene_->nameOf(nameId_);
}
void SceneObject::setName(std::string_view name) {
  nameId_ = scene_->nameId(name);
}
Engine& SceneObject::engine() const {
  return scene_->engine();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

Vec3 SceneObject::positionUnderParent() const {
  return parent_->position() +
         parent_->rotation().rotate(scale(positionSlot(), parent_->lossyScale()));
}

void SceneObject::setPositionUnderParent(Vec3 world) {
  // Undoes positionUnderParent() step by step: the offset, then the rotation, then the scale. With
  // an unrotated parent at (10, 0, 0) and scale 2, world x 14 becomes local x 2.
  const Vec3 rel = parent_->rotation().conjugate().rotate(world - parent_->position());
  const Vec3 s = parent_->lossyScale();
  // An axis the parent flattens to zero cannot be undone, so its local value becomes 0 instead of
  // a division by zero.
  setLocalPosition({s.x != 0 ? rel.x / s.x : 0.0f, s.y != 0 ? rel.y / s.y : 0.0f,
                    s.z != 0 ? rel.z / s.z : 0.0f});
}

Quat SceneObject::rotation() const {
  if (!parent_) return localRotation_;
  return parent_->rotation() * localRotation_;
}

void SceneObject::setRotation(Quat world) {
  setLocalRotation(parent_ ? parent_->rotation().conjugate() * world : world);
}

Vec3 SceneObject::lossyScale() const {
  if (!parent_) return localScale_;
  return scale(parent_->lossyScale(), localScale_);
}

void SceneObject::changed() {
  scene_->noteChange();
}

void SceneObject::setParent(SceneObject* parent) {
  if (parent == parent_ || parent == this) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // A pointer from directPosition() stands for the world position only while the object is a root,
  // so kept ones must lapse.
  changed();
  if (parent_) {
    SceneObject** link = &parent_->firstChild_;
    while (*link && *link != this) link = &(*link)->nextSibling_;
    if (*link) *link = nextSibling_;
  }
  nextSibling_ = nullptr;
  parent_ = parent;
  if (parent) {
    SceneObject** link = &parent->firstChild_;
    while (*link) link = &(*link)->nextSibling_;
    *link = this;
  }
  // The physics treats a sphere as plain only when its object has no parent, so its record is
  // taken again.
  if (sphere_ != kNone) sphereChanged();
  if (boxBelow_) {
    watchForBox();
    boxMoved();
  }
}

void SceneObject::sphereChanged() {
  engine().physics().sphereObjectChanged(*this);
}

void SceneObject::boxMoved() {
  engine().physics().boxesMoved();
}

// A marked object's parents are all marked already, so the walk stops at the first one.
void SceneObject::watchForBox() {
  // directPosition() and directLocalScale() give nullptr once the flag is set, so pointers handed
  // out earlier must lapse.
  changed();
  boxBelow_ = true;
  for (SceneObject* o = parent_; o && !o->boxBelow_; o = o->parent_) o->boxBelow_ = true;
}

size_t SceneObject::childCount() const {
  size_t n = 0;
  for (SceneObject* c = firstChild_; c; c = c->nextSibling_) ++n;
  return n;
}

SceneObject* SceneObject::child(size_t index) const {
  SceneObject* c = firstChild_;
  while (c && index > 0) {
    c = c->nextSibling_;
    --index;
  }
  return c;
}

void SceneObject::attach(Component* c, uint8_t steps) {
  changed();
  // addComponent() constructs the component before this link is set, so its constructor cannot use
  // engine() or startRoutine().
  c->object_ = this;
  c->steps_ = steps;
  Component** link = &components_;
  while (*link) link = &(*link)->next_;
  *link = c;
  scene_->attach(c, steps);
}

SphereCollider* SceneObject::sphereCollider() const {
  return sphere_ == kNone ? nullptr : engine().physics().sphere(sphere_);
}
BoxCollider* SceneObject::boxCollider() const {
  // The flag spares objects without a box the lookup in the physics' index.
  return hasBox_ ? engine().physics().boxOf(*this) : nullptr;
}
RigidBody* SceneObject::rigidBody() const {
  return hasBody_ ? engine().physics().bodyOf(*this) : nullptr;
}

}  // namespace crowdhop::engine
