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

// Ordered references to scene objects (platforms of the track, balls of the crowd).
using ObjectList = SharedList<engine::SceneObject*>;
using PositionList = SharedList<engine::Vec3>;

}  // namespace crowdhop
