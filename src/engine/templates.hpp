// ObjectTemplate: a named recipe that builds an object hierarchy with its components and their
// values. Instantiating it builds a fresh copy at a position with a rotation.
#pragma once

#include <functional>
#include <string>

#include "engine/math.hpp"

namespace crowdhop::engine {

class SceneObject;
class Scene;

struct ObjectTemplate {
  std::string name;
  // The template's own rotation; callers that place copies "with the template's rotation" pass it.
  Quat rotation;
  // Builds the root object (and its children and components) in the scene and returns the root.
  std::function<SceneObject&(Scene&)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace crowdhop::engine
