// The game screen's settings buttons (sound, vibration) and every button's size: a tap on a
// settings button switches it and is no press of the game's (the waiting level stays waiting, a
// drag begun there steers nothing); the vibration choice outlives the attempt and the run; and
// every button is large enough for a finger on every screen from a small phone to a laptop,
// held either way, clear of the others and of the result panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/vibration_toggle.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_fixture.hpp"
#include "scenes/game_probe.hpp"
#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop::scenes {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

engine::InputFrame touch(int finger, engine::TouchPhase phase, engine::Vec2 at) {
  engine::InputFrame in;
  in.touches.push_back({finger, phase, at});
  if (phase == engine::TouchPhase::Began) in.clicks.push_back(at);
  return in;
}

engine::Vec2 centreOf(GameFixture& g, const std::string& name) {
  const auto* e = g.find(name)->getComponent<engine::ScreenElement>();
  return g.engine->ui().rectOf(*e, 540, 960).centre;
}

TEST(SettingsButtons, ATapOnSoundOrVibrationNeverStartsTheWaitingLevel) {
  GameFixture g(7);
  g.frame();
  g.frame();
  ASSERT_EQ(g.engine->time().timeScale(), 0.0f);
  for (const char* button : {"SoundButton", "VibrationButton"}) {
    SCOPED_TRACE(button);
    const bool soundBefore = !g.engine->audio().muted();
    const bool vibrationBefore = g.engine->haptics().enabled();
    const engine::Vec2 at = centreOf(g, button);
    g.frame(touch(0, engine::TouchPhase::Began, at));
    for (int f = 0; f < 10; ++f) g.frame(touch(0, engine::TouchPhase::Stationary, at));
    g.frame(touch(0, engine::TouchPhase::Ended, at));
    g.frame();
    EXPECT_EQ(g.engine->time().timeScale(), 0.0f) << "the level started";
    EXPECT_TRUE(g.shown("TutorialUI"));
    EXPECT_NE(!g.engine->audio().muted() != soundBefore,
              g.engine->haptics().enabled() != vibrationBefore)
        << "exactly its own switch changed";
  }
  // A press anywhere else starts it, as ever.
  g.frame(touch(1, engine::TouchPhase::Began, {270, 300}));
  EXPECT_GT(g.engine->time().timeScale(), 1.0f);
}

TEST(SettingsButtons, ADragBegunOnASettingsButtonSteersNothing) {
  GameFixture g(7);
  g.frame();
  g.frame();
  g.frame(touch(0, engine::TouchPhase::Began, {270, 300}));  // the level starts
  g.frame(touch(0, engine::TouchPhase::Ended, {270, 300}));
  const float x0 = g.leader().position().x;
  const engine::Vec2 at = centreOf(g, "SoundButton");
  g.frame(touch(1, engine::TouchPhase::Began, at));
  for (int f = 1; f <= 40; ++f)
    g.frame(touch(1, engine::TouchPhase::Moved, {at.x - 10.0f * static_cast<float>(f), at.y}));
  EXPECT_FALSE(g.leader().getComponent<BounceMovement>()->touchScreen);
  EXPECT_NEAR(g.leader().position().x, x0, 1e-4f) << "a drag of 400 pixels would steer 8 units";
}

std::string vibrationLabel(GameFixture& g) {
  return g.find("VibrationButton")->getComponent<engine::TextLabel>()->text;
}

TEST(SettingsButtons, TheVibrationChoiceIsKeptAcrossAttemptsAndRuns) {
  const auto dir = testing::freshTempDir("vibration");
  {
    GameFixture g(7, dir.string());
    g.frame();
    g.frame();
    EXPECT_TRUE(g.engine->haptics().enabled());
    EXPECT_EQ(vibrationLabel(g), "ON");
    g.click("VibrationButton");
    EXPECT_FALSE(g.engine->haptics().enabled());
    EXPECT_EQ(vibrationLabel(g), "OFF");
    EXPECT_EQ(g.engine->settings().getInt(VibrationToggle::kVibrationKey, -1), 0);
    g.find("GameController")->getComponent<SceneManagement>()->Retry();
    g.frame();
    g.frame();
    EXPECT_FALSE(g.engine->haptics().enabled());
    EXPECT_EQ(vibrationLabel(g), "OFF");
  }
  {
    GameFixture g(7, dir.string());
    g.frame();
    g.frame();
    EXPECT_FALSE(g.engine->haptics().enabled()) << "the next run forgot the choice";
    g.click("VibrationButton");
    EXPECT_TRUE(g.engine->haptics().enabled());
    EXPECT_EQ(g.engine->settings().getInt(VibrationToggle::kVibrationKey, -1), 1);
  }
  std::filesystem::remove_all(dir);
}

struct ScreenCase {
  std::string name;
  int width, height;  // CSS pixels
  engine::Vec2
      reference;  // the designer data's reference screen, which the screens are laid out in
};

// Every screen from a small phone to a laptop, held either way, at the shipped reference screen
// and at the four corners of the range the designer data allows for it: a smaller reference
// makes every button and panel larger, a larger one smaller.
std::vector<ScreenCase> screenCases() {
  struct Screen {
    const char* name;
    int width, height;
  };
  const Screen screens[] = {{"SmallPhone", 320, 568}, {"SmallPhoneOnItsSide", 568, 320},
                            {"Phone", 390, 844},      {"PhoneOnItsSide", 844, 390},
                            {"Tablet", 768, 1024},    {"TabletOnItsSide", 1024, 768},
                            {"Laptop", 1280, 800},    {"LaptopOnItsSide", 800, 1280}};
  const engine::KeyInfo* key = designerSchema().find("framing.ReferenceResolution");
  const auto bound = [&](size_t component, bool upper) {
    const auto& [lo, hi] = key->componentRanges.at(component);
    return static_cast<float>(upper ? hi : lo);
  };
  struct Corner {
    const char* name;
    bool widest, tallest;
  };
  const Corner corners[] = {{"AtTheSmallestReference", false, false},
                            {"AtTheNarrowestReference", false, true},
                            {"AtTheWidestReference", true, false},
                            {"AtTheLargestReference", true, true}};
  std::vector<ScreenCase> cases;
  for (const Screen& s : screens) {
    cases.push_back({s.name, s.width, s.height, DesignerValues{}.ReferenceResolution});
    for (const Corner& c : corners)
      cases.push_back({std::string(s.name) + c.name,
                       s.width,
                       s.height,
                       {bound(0, c.widest), bound(1, c.tallest)}});
  }
  return cases;
}

class TapTargetTest : public ::testing::TestWithParam<ScreenCase> {};

bool overlaps(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return std::abs(a.centre.x - b.centre.x) < (a.size.x + b.size.x) * 0.5f &&
         std::abs(a.centre.y - b.centre.y) < (a.size.y + b.size.y) * 0.5f;
}

TEST_P(TapTargetTest, EveryButtonIsAFingersSizeOnTheScreenAndClearOfTheOthers) {
  // The smallest target a finger hits surely, in CSS pixels (or window points).
  constexpr float kMinTarget = 44.0f;
  const int w = GetParam().width, h = GetParam().height;
  DesignerValues values;
  values.ReferenceResolution = GetParam().reference;
  GameFixture g(7, {}, values);
  ASSERT_EQ(g.engine->ui().referenceResolution, GetParam().reference);
  for (int f = 0; f < 3; ++f) g.frame();
  const GameProbe probe(*g.engine);
  const engine::Ui& ui = g.engine->ui();
  const std::vector<ScreenButton> buttons = probe.buttons();
  ASSERT_EQ(buttons.size(), 5u);
  auto rectOf = [&](const std::string& name) {
    return ui.rectOf(*g.find(name)->getComponent<engine::ScreenElement>(), w, h);
  };
  for (const ScreenButton& b : buttons) {
    SCOPED_TRACE(b.name);
    const engine::ScreenRect r = ui.rectOf(*b.element, w, h);
    EXPECT_GE(r.size.x, kMinTarget);
    EXPECT_GE(r.size.y, kMinTarget);
    EXPECT_GE(r.centre.x - r.size.x * 0.5f, 0.0f);
    EXPECT_LE(r.centre.x + r.size.x * 0.5f, static_cast<float>(w));
    EXPECT_GE(r.centre.y - r.size.y * 0.5f, 0.0f);
    EXPECT_LE(r.centre.y + r.size.y * 0.5f, static_cast<float>(h));
  }
  // The settings buttons show under every result screen: no panel may cover them (a tap on the
  // panel would reach them), and no two buttons overlap.
  for (const char* settings : {"SoundButton", "VibrationButton"}) {
    for (const char* canvas : {"VictoryCanvas", "GameOverCanvas"}) {
      engine::SceneObject* c = g.find(canvas);
      for (size_t i = 0; i < c->childCount(); ++i) {
        if (c->child(i)->name() != "Panel") continue;
        const engine::ScreenRect panel =
            ui.rectOf(*c->child(i)->getComponent<engine::ScreenElement>(), w, h);
        EXPECT_FALSE(overlaps(panel, rectOf(settings))) << canvas << " covers " << settings;
        EXPECT_GE(panel.centre.y - panel.size.y * 0.5f, 0.0f) << canvas;
        EXPECT_LE(panel.centre.y + panel.size.y * 0.5f, static_cast<float>(h)) << canvas;
      }
    }
  }
  // The screen a button belongs to: the top of its object's family.
  auto screenOf = [&](const ScreenButton& b) {
    const engine::SceneObject* o = &b.element->object();
    while (o->parent()) o = o->parent();
    return std::string(o->name());
  };
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const std::string a = screenOf(buttons[i]), b = screenOf(buttons[j]);
      if (a != b && a != "GameCanvas" && b != "GameCanvas") continue;  // never shown together
      EXPECT_FALSE(
          overlaps(ui.rectOf(*buttons[i].element, w, h), ui.rectOf(*buttons[j].element, w, h)))
          << buttons[i].name << " and " << buttons[j].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TapTargetTest, ::testing::ValuesIn(screenCases()), CaseName());

}  // namespace
}  // namespace crowdhop::scenes
