// What a component is told when its object begins touching another one.
#pragma once

#include "engine/math.hpp"
#include "engine/tag.hpp"

namespace crowdhop::engine {

class SceneObject;
struct Collider;

struct Contact {
  SceneObject* other = nullptr;  // the other scene object of the contact
  Tag otherTag;                  // its tag when the contact began
  Vec3 otherPosition;            // its position when the contact began
  Vec3 point;                    // closest point between the two shapes
  Vec3 normal;                   // from the other object towards this one
};

}  // namespace crowdhop::engine
