// OnCollidePosList and PathToFollow: two small holders kept in the game scene; nothing adds to
// their lists.
#pragma once

#include <cstdint>

#include "common/lists.hpp"
#include "engine/component.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide `pathStaticList` is in OnCollidePosListState.
class OnCollidePosList : public OnCollidePosListState {
 public:
  PositionList pathList = newList<engine::Vec3>();

  void onFrame() override { pathList = pathStaticList; }
};

class PathToFollow : public engine::Component {
 public:
  int32_t pathToFollow = 1;

  void onFirstFrame() override {}
  void onFrame() override {}
};

}  // namespace crowdhop
