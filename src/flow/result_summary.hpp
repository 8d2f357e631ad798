// ResultSummary: the result screens' account of the attempt: the level, the balls saved (the
// score) and, after a game over, how far along the track the leader got. It writes the labels
// in every frame step, so a panel shows the right text in the frame it appears.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class LevelProgress;

class ResultSummary : public engine::Component {
 public:
  const LevelProgress* progress = nullptr;
  engine::TextLabel* victoryLevel = nullptr;
  engine::TextLabel* victoryScore = nullptr;
  engine::TextLabel* gameOverLevel = nullptr;
  engine::TextLabel* gameOverScore = nullptr;
  engine::TextLabel* gameOverReach = nullptr;

  void onFrame() override;

  static std::string levelText(int32_t level);   // "LEVEL 3"
  static std::string savedText(int32_t score);   // "1 BALL SAVED", "48 BALLS SAVED"
  static std::string reachText(float fraction);  // "64% OF THE TRACK", rounded down

 private:
  static void set(engine::TextLabel* label, const std::string& text);
};

}  // namespace crowdhop
