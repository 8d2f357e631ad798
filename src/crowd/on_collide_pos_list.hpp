// OnCollidePosList and PathToFollow: two small holders kept in the game scene; nothing adds to
// their lists.
#pragma once

#include <cstdint>

#include "common/lists.hpp"
#include "engine/component.hpp"

namespace crowdhop {

class OnCollidePosList : public engine::Component {
 public:
  static inline PositionList pathStaticList;

  PositionList pathList = newList<engine::Vec3>();

  static void constructClass() { pathStaticList = newList<engine::Vec3>(); }

  void onFrame() override { pathList = pathStaticList; }
};

class PathToFollow : public engine::Component {
 public:
  int32_t pathToFollow = 1;

  void onFirstFrame() override {}
  void onFrame() override {}
};

}  // namespace crowdhop
