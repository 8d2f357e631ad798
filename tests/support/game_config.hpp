// The engine configuration of tests that run the game's components: a quiet log and the game's
// class construction, so every class-wide field starts from its start value.
#pragma once

#include "engine/engine.hpp"
#include "scenes/game_classes.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::testing {

inline engine::EngineConfig gameConfig() {
  engine::EngineConfig config = quietConfig();
  config.classConstructors = scenes::gameClassConstructors();
  return config;
}

}  // namespace crowdhop::testing
