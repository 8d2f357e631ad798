// BallList: the holder of the crowd list, the live balls in chain order, front ball first.
#pragma once

#include "common/lists.hpp"
#include "engine/component.hpp"

namespace crowdhop {

class BallList : public engine::Component {
 public:
  static inline ObjectList staticBallList;  // no list before the first game scene

  ObjectList ballList = newList<engine::SceneObject*>();  // scene data: the balls at level start

  static void constructClass();

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace crowdhop
