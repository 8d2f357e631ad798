// The list of class constructions.
#include "scenes/game_classes.hpp"

#include "flow/state/game_state.hpp"

namespace crowdhop::scenes {

std::vector<void (*)()> gameClassConstructors() {
  return gameStateConstructors();
}

void constructGameClasses() {
  for (auto f : gameClassConstructors()) f();
}

}  // namespace crowdhop::scenes
