// ResultSummary: the texts of the result panels.
#include "flow/result_summary.hpp"

#include <algorithm>
#include <cmath>

#include "common/helpers.hpp"
#include "flow/keep_variables.hpp"
#include "flow/level_progress.hpp"
#include "flow/scene_management.hpp"

namespace crowdhop {

std::string ResultSummary::levelText(int32_t level) {
  return "LEVEL " + intText(level);
}

// Only a score of exactly 1 takes the singular, so 0 reads "0 BALLS SAVED".
std::string ResultSummary::savedText(int32_t score) {
  return intText(score) + (score == 1 ? " BALL SAVED" : " BALLS SAVED");
}

// NaN and either infinity count as 0, so the integer cast below only sees values from 0 to 100.
std::string ResultSummary::reachText(float fraction) {
  // Rounded down, so a leader short of the finish never reads 100%.
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  // For example, 0.649 gives 64.9, which floors to "64% OF THE TRACK".
  return intText(static_cast<int32_t>(std::floor(f * 100.0f))) + "% OF THE TRACK";
}

// Skips an unset label, and assigns only when the text differs, because onFrame calls this for
// every label in each frame.
void ResultSummary::set(engine::TextLabel* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

void ResultSummary::onFrame() {
  const std::string level = levelText(KeepVariables::level);
  const std::string saved = savedText(SceneManagement::totalScore);
  set(victoryLevel, level);
  set(victoryScore, saved);
  set(gameOverLevel, level);
  set(gameOverScore, saved);
  set(gameOverReach, reachText(progress ? progress->best() : 0.0f));
}

}  // namespace crowdhop
