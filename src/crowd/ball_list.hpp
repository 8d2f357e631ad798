// BallList: the holder of the crowd list, the live balls in chain order, front ball first.
#pragma once

#include "common/lists.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide crowd list `staticBallList` is in BallListState.
class BallList : public BallListState {
 public:
  ObjectList ballList = newList<engine::SceneObject*>();  // scene data: the balls at level start

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace crowdhop
