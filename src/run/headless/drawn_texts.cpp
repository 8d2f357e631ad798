// The texts of the game's labels, gathered from the scene while the bot plays.
#include "run/headless/drawn_texts.hpp"

#include <vector>

#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/headless_runner.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::headless {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kScreenWidth = 540, kScreenHeight = 960;

// A tap on each button that takes one now, each followed by a frame, and the labels read after
// it; every button is tapped twice, so a switch ends as it began.
void tapEveryButton(engine::Engine& engine, std::set<std::string>& out) {
  std::vector<engine::Vec2> centres;
  engine.scene().forEachObject([&](engine::SceneObject& o) {
    const auto* e = o.getComponent<engine::ScreenElement>();
    if (e && e->onClick && o.activeInHierarchy())
      centres.push_back(engine.ui().rectOf(*e, kScreenWidth, kScreenHeight).centre);
  });
  for (const engine::Vec2 at : centres) {
    for (int twice = 0; twice < 2; ++twice) {
      engine::InputFrame in;
      in.screenWidth = kScreenWidth;
      in.screenHeight = kScreenHeight;
      in.clicks.push_back(at);
      engine.runFrame(in, kFrameSeconds);
      addLabelTexts(engine.scene(), out);
    }
  }
}

}  // namespace

void addLabelTexts(engine::Scene& scene, std::set<std::string>& out) {
  scene.forEachObject([&](engine::SceneObject& o) {
    for (const engine::Component* c = o.firstComponent(); c;
         c = engine::SceneObject::nextComponent(*c))
      if (const auto* label = dynamic_cast<const engine::TextLabel*>(c)) out.insert(label->text);
  });
}

std::set<std::string> gameLabelTexts(const scenes::Game& game, const DrawnTextsRun& run) {
  engine::EngineConfig cfg;
  cfg.seed = run.seed;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  engine.log().capture(true);
  game.install(engine);
  engine.start(scenes::kBootScene);

  std::set<std::string> out;
  AttemptTracker tracker(engine);
  tracker.update();
  AutoplayBot bot;
  bool tapped = false;
  for (int frame = 0; frame < run.frameLimit && tracker.finishedAttempts() < run.attempts;
       ++frame) {
    engine.runFrame(bot.next(engine, kScreenWidth, kScreenHeight), kFrameSeconds);
    tracker.update();
    addLabelTexts(engine.scene(), out);
    if (!tapped && scenes::GameProbe(engine).inGame()) {
      tapped = true;
      tapEveryButton(engine, out);
    }
  }
  return out;
}

}  // namespace crowdhop::headless
