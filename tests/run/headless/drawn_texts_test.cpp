// The texts the game's labels can show, gathered for the web build's baked font: the collection
// holds both states of the sound switch, the result screens and the texts of attempts played;
// and every character that frames draw in other runs (a victory, a game over, the sound switched
// off and on) is among the characters the atlas is baked with.
#include "run/headless/drawn_texts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "flow/keep_variables.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/core/glyph_atlas.hpp"
#include "frontend/core/screen_symbols.hpp"
#include "scenes/game_fixture.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::headless {
namespace {

using scenes::GameFixture;

const scenes::Game& game() {
  static const scenes::Game g{scenes::DesignerValues{}};
  return g;
}

bool anyStartsWith(const std::set<std::string>& texts, const std::string& prefix) {
  for (const std::string& t : texts)
    if (t.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(DrawnTexts, HoldTheScreensBothStatesOfTheSoundSwitchAndTheTextsOfPlayedAttempts) {
  const std::set<std::string> texts = gameLabelTexts(game());
  for (const char* t : {"\xE2\x99\xAA ON", "\xE2\x99\xAA OFF", "LEVEL COMPLETE!", "GAME OVER",
                        "NEXT LEVEL", "RETRY", "HOLD & DRAG TO STEER", "LEVEL 1", "LEVEL 2"})
    EXPECT_TRUE(texts.count(t)) << t;
  EXPECT_TRUE(anyStartsWith(texts, "X ")) << "no multiplying gate's label";
}

// What a frame draws: the labels in the world and on the screen, and the renderer's own symbols
// where it draws the tutorial's hand.
void addDrawnTexts(const frontend::FrameScene& scene, std::map<std::string, int>& out) {
  for (const frontend::WorldLabelDraw& l : scene.worldLabels) ++out[l.label->text];
  for (const frontend::ScreenDraw& d : scene.screen) {
    if (d.label) ++out[d.label->text];
    if (d.element && d.element->image == "hand")
      for (const char* symbol : frontend::kScreenSymbols) ++out[symbol];
  }
}

struct DrawnRun {
  GameFixture g;
  frontend::FrameBuilder builder;
  frontend::FrameScene scene;
  std::map<std::string, int> drawn;

  explicit DrawnRun(uint64_t seed) : g(seed) {
    g.engine->setPhysicsStepListener([this] { builder.snapshot(g.engine->scene()); });
  }
  void frame(const engine::InputFrame& in = {}) {
    g.frame(in);
    // A frame that loads a scene is not drawn (and what `scene` holds then is gone).
    if (builder.build(*g.engine, 1.0f, in.screenWidth, in.screenHeight, scene))
      addDrawnTexts(scene, drawn);
  }
  // A tap on each button that takes one, twice (a switch ends as it began).
  void tapEveryButton() {
    std::vector<std::string> names;
    g.engine->scene().forEachObject([&](engine::SceneObject& o) {
      const auto* e = o.getComponent<engine::ScreenElement>();
      if (e && e->onClick && o.activeInHierarchy()) names.emplace_back(o.name());
    });
    for (const std::string& name : names) {
      for (int twice = 0; twice < 2; ++twice) {
        engine::InputFrame in;
        auto* e = g.find(name)->getComponent<engine::ScreenElement>();
        in.clicks.push_back(g.engine->ui().rectOf(*e, in.screenWidth, in.screenHeight).centre);
        frame(in);
        frame();
      }
    }
  }
};

TEST(DrawnTexts, EveryCharacterAFrameDrawsIsBakedIntoTheAtlas) {
  const std::map<std::uint32_t, std::string> baked =
      frontend::atlasCharacters(gameLabelTexts(game()));
  std::map<std::string, int> drawn;
  for (const uint64_t seed : {11u, 29u}) {
    SCOPED_TRACE(seed);
    DrawnRun run(seed);
    run.frame();
    run.tapEveryButton();
    // The bot wins level 1 and goes on; the next attempt is steered off the track.
    AutoplayBot bot;
    bool won = false;
    for (int f = 0; f < 60 * 300 && !(won && scenes::GameProbe(*run.g.engine).inGame() &&
                                      KeepVariables::level == 2);
         ++f) {
      run.frame(bot.next(*run.g.engine, 540, 960));
      won = won || run.g.resultShown("VictoryCanvas");
    }
    ASSERT_TRUE(won);
    engine::InputFrame press;
    press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
    run.frame(press);
    engine::InputFrame drag;
    drag.touches.push_back({0, engine::TouchPhase::Moved, {270 + 50 * 12, 300}});
    for (int f = 0; f < 60 * 10 && !run.g.resultShown("GameOverCanvas"); ++f) run.frame(drag);
    ASSERT_TRUE(run.g.resultShown("GameOverCanvas"));
    for (int f = 0; f < 30; ++f) run.frame();
    for (const auto& [text, frames] : run.drawn) drawn[text] += frames;
  }
  EXPECT_TRUE(drawn.count("GAME OVER") && drawn.count("LEVEL COMPLETE!"));
  EXPECT_TRUE(drawn.count(frontend::kPointingHandSymbol)) << "the tutorial was never drawn";
  for (const auto& [text, frames] : drawn) {
    for (const std::uint32_t c : frontend::decodeUtf8(text)) {
      if (c < 32 || baked.count(c)) continue;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      ADD_FAILURE() << code << " of \"" << text << "\" is drawn but not baked";
    }
  }
}

}  // namespace
}  // namespace crowdhop::headless
