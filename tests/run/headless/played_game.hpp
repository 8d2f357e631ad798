// The whole game on a fresh engine started at a chosen level, played by an input source at fixed
// 1/60 s frames, for the tests of what watches a run (the attempt log, the bot's skill).
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "frontend/core/input_source.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/stored_level.hpp"

namespace crowdhop::testing {

struct PlayedGame {
  scenes::Game game;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<scenes::GameProbe> probe;

  PlayedGame(uint64_t seed, int32_t level) {
    engine::EngineConfig cfg;
    cfg.seed = seed;
    cfg.quietLog = true;
    cfg.classConstructors = scenes::gameClassConstructors();
    engine = std::make_unique<engine::Engine>(std::move(cfg));
    engine->log().capture(true);
    scenes::setStoredLevel(*engine, level);
    game.install(*engine);
    engine->start(scenes::kBootScene);
    probe = std::make_unique<scenes::GameProbe>(*engine);
  }
  void frame(frontend::InputSource* input) {
    engine::InputFrame in;
    if (input) in = input->next(*engine, in.screenWidth, in.screenHeight);
    engine->runFrame(in, 1.0 / 60.0);
  }
  // Plays until the attempt's result screen shows (the source's presses on it are its own
  // business); false when it does not within the frame budget.
  bool playToResult(frontend::InputSource& input, int frames = 60 * 400) {
    for (int f = 0; f < frames; ++f) {
      frame(&input);
      if (probe->hasResult() && probe->shownScreen() != scenes::ResultScreen::None) return true;
    }
    return false;
  }
};

}  // namespace crowdhop::testing
