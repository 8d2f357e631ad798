// HapticCues: the buzz a player feels as the run goes, asked of the engine's haptics: a short one
// when a gate multiplies the crowd, a double one when a gate starts taking balls away, and longer
// ones when the level is won or lost. It only watches the shared state in its frame step; nothing
// in the rules of a level reads it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/component.hpp"

namespace crowdhop {

class HapticCues : public engine::Component {
 public:
  // The patterns, in milliseconds of buzz and rest in turn.
  static const std::vector<int>& multiplyPattern();
  static const std::vector<int>& subtractPattern();
  static const std::vector<int>& victoryPattern();
  static const std::vector<int>& gameOverPattern();

  void onFirstFrame() override;
  void onFrame() override;

 private:
  void look(bool announce);

  size_t crowd_ = 0;
  bool subtracting_ = false, victory_ = false, gameOver_ = false;
};

}  // namespace crowdhop
