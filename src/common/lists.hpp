// Shared list types of the game. A list field holds a reference to a list object: two fields
// that hold the same list see the same entries.
#pragma once

#include <memory>
#include <vector>

#include "engine/math.hpp"

namespace crowdhop::engine {
class SceneObject;
}

namespace crowdhop {

template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;

template <class T>
SharedList<T> newList() {
  return std::make_shared<std::vector<T>>();
}

// A list field that holds a new empty list from the start, made only when the field is first
// used: every ball of a crowd carries such a field, and most are never touched. Assigning another
// list (or none) replaces it, as for a plain list field. One pointer wide until it is used.
template <class T>
class LazyList {
 public:
  LazyList() = default;
  LazyList(const LazyList&) = delete;
  LazyList& operator=(const LazyList&) = delete;

  SharedList<T>& get() const {
    if (!field_) field_ = std::make_unique<SharedList<T>>(newList<T>());
    return *field_;
  }
  std::vector<T>* operator->() const { return get().get(); }
  std::vector<T>& operator*() const { return *get(); }
  explicit operator bool() const { return !field_ || *field_; }
  LazyList& operator=(SharedList<T> list) {
    field_ = std::make_unique<SharedList<T>>(std::move(list));
    return *this;
  }

 private:
  // No field yet: the list is still to be made.
  mutable std::unique_ptr<SharedList<T>> field_;
};

// Ordered references to scene objects (platforms of the track, balls of the crowd).
using ObjectList = SharedList<engine::SceneObject*>;
using PositionList = SharedList<engine::Vec3>;

}  // namespace crowdhop
