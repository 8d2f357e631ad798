// The whole game on a fresh engine, booted and driven frame by frame at 1/60 s, for tests that
// play the real game scene.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "flow/scene_management.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_scene.hpp"
#include "support/game_config.hpp"

namespace crowdhop::scenes {

struct GameFixture {
  Game game;
  std::unique_ptr<engine::Engine> engine;

  explicit GameFixture(uint64_t seed, std::string dataDir = {}, DesignerValues values = {})
      : game(std::move(values)) {
    engine::EngineConfig cfg = testing::gameConfig();
    cfg.seed = seed;
    cfg.dataDir = std::move(dataDir);
    engine = std::make_unique<engine::Engine>(std::move(cfg));
    engine->log().capture(true);
    game.install(*engine);
    engine->start(kBootScene);
  }
  void frame(const engine::InputFrame& in = {}) { engine->runFrame(in, 1.0 / 60.0); }
  engine::SceneObject& leader() { return *engine->scene().find("Player"); }
  engine::SceneObject* find(const std::string& name) { return engine->scene().find(name); }
  bool shown(const std::string& name) {
    engine::SceneObject* o = find(name);
    return o && o->activeInHierarchy();
  }
  // A result screen that shows for a result (before the first-frame steps every screen of a new
  // scene is still visible).
  bool resultShown(const std::string& screen) {
    return (SceneManagement::toogleVictoryCanvas || SceneManagement::toogleGameOverCanvas) &&
           shown(screen);
  }
  // Lets the bot play until the named result screen shows; false if it does not within the
  // frame budget.
  bool playUntilShown(headless::AutoplayBot& bot, const std::string& screen,
                      int frames = 60 * 120) {
    for (int f = 0; f < frames; ++f) {
      if (resultShown(screen)) return true;
      frame(botFrameWithoutButtons(bot));
    }
    return resultShown(screen);
  }
  // A click on a screen element's centre, as a finger on a 540 x 960 screen would make it.
  void click(const std::string& name) {
    engine::InputFrame in;
    auto* e = find(name)->getComponent<engine::ScreenElement>();
    const engine::Vec2 at = engine->ui().rectOf(*e, in.screenWidth, in.screenHeight).centre;
    in.touches.push_back({0, engine::TouchPhase::Began, at});
    in.clicks.push_back(at);
    frame(in);
  }

 private:
  // The bot's frame, with any press on a result screen's button taken out: the test presses.
  engine::InputFrame botFrameWithoutButtons(headless::AutoplayBot& bot) {
    engine::InputFrame in = bot.next(*engine, 540, 960);
    if (SceneManagement::toogleVictoryCanvas || SceneManagement::toogleGameOverCanvas) {
      in.clicks.clear();
      in.touches.clear();
    }
    return in;
  }
};

}  // namespace crowdhop::scenes
