// Every text the game's labels can show, for a font baked ahead of time (the web build's glyph
// atlas). Found by playing rather than listed by hand, so the characters of a new label are
// baked with it: the labels of the game scene as built (hidden screens included), the labels
// after each button that takes a tap has been pressed (a switch shows its other state) and
// pressed again, and the labels of every frame of attempts the bot plays (gate values, counts,
// the result screens' texts).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace crowdhop::engine {
class Scene;
}
namespace crowdhop::scenes {
class Game;
}

namespace crowdhop::headless {

struct DrawnTextsRun {
  uint64_t seed = 3;
  int attempts = 2;              // attempts the bot plays to their result, Next Level or Retry
  int frameLimit = 60 * 60 * 8;  // of 1/60 s, in case an attempt never ends
};

std::set<std::string> gameLabelTexts(const scenes::Game& game, const DrawnTextsRun& run = {});

// Adds the text of every label in the scene, shown or hidden.
void addLabelTexts(engine::Scene& scene, std::set<std::string>& out);

}  // namespace crowdhop::headless
