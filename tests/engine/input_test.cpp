// The frame's input as the game sees it: a press on a button that keeps its presses (a settings
// button) is no primary press and no touch of the game's for as long as it lasts, while a press
// on any other button is both; and the screen layout's scale in portrait and landscape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "engine/visuals.hpp"
#include "support/cases.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// What the game saw in each frame step.
struct Seen {
  bool pressed = false;
  std::vector<int> fingers;
};

class InputRecorder : public Component {
 public:
  explicit InputRecorder(std::vector<Seen>& out) : out_(out) {}
  void onFrame() override {
    Seen s;
    s.pressed = engine().input().primaryPressed();
    for (int i = 0; i < engine().input().touchCount(); ++i)
      s.fingers.push_back(engine().input().touch(i).fingerId);
    out_.push_back(s);
  }

 private:
  std::vector<Seen>& out_;
};

// A 540 x 960 screen (half the reference): the settings button's rectangle is 100..200 x
// 800..900 pixels, the other button's 300..400 x 100..200.
constexpr Vec2 kReference{1080, 1920};
constexpr Vec2 kOnSettings{150, 850};
constexpr Vec2 kOnRetry{350, 150};
constexpr Vec2 kElsewhere{270, 480};

class ButtonPressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineConfig c;
    c.quietLog = true;
    engine = std::make_unique<Engine>(std::move(c));
    engine->ui().referenceResolution = kReference;
    engine->scenes().addScene(0, "Buttons", [this](Scene& s) {
      auto button = [&](const char* name, Vec2 centre, bool keeps, int& clicks) -> SceneObject& {
        SceneObject& o = s.create(name);
        auto& e = o.addComponent<ScreenElement>();
        e.anchor = {0, 0};
        e.offset = centre * 2.0f;
        e.size = {200, 200};
        e.keepsPress = keeps;
        e.onClick = [&clicks] { ++clicks; };
        return o;
      };
      settings = &button("Settings", kOnSettings, true, settingsClicks);
      button("Retry", kOnRetry, false, retryClicks);
      s.create("Recorder").addComponent<InputRecorder>(seen);
    });
    engine->start(0);
  }
  // One frame: touches as (finger, phase, where), and clicks where touches began.
  const Seen& frame(std::vector<Touch> touches, bool mouse = false) {
    InputFrame in;
    in.touches = std::move(touches);
    in.mouseButtonPressed = mouse;
    for (const Touch& t : in.touches)
      if (t.phase == TouchPhase::Began) in.clicks.push_back(t.position);
    engine->runFrame(in, 1.0 / 60.0);
    return seen.back();
  }

  std::unique_ptr<Engine> engine;
  SceneObject* settings = nullptr;
  int settingsClicks = 0, retryClicks = 0;
  std::vector<Seen> seen;
};

TEST_F(ButtonPressTest, ATapOnASettingsButtonIsTheButtonsAloneForAsLongAsItLasts) {
  const Seen& down = frame({{3, TouchPhase::Began, kOnSettings}});
  EXPECT_EQ(settingsClicks, 1);
  EXPECT_FALSE(down.pressed);
  EXPECT_TRUE(down.fingers.empty());
  // Dragged off the button and lifted: still none of the game's.
  EXPECT_TRUE(frame({{3, TouchPhase::Moved, kElsewhere}}).fingers.empty());
  EXPECT_TRUE(frame({{3, TouchPhase::Stationary, kElsewhere}}).fingers.empty());
  EXPECT_TRUE(frame({{3, TouchPhase::Ended, kElsewhere}}).fingers.empty());
  // The same finger number pressed again elsewhere is a new touch, and the game's.
  const Seen& again = frame({{3, TouchPhase::Began, kElsewhere}});
  EXPECT_TRUE(again.pressed);
  EXPECT_EQ(again.fingers, std::vector<int>{3});
}

TEST_F(ButtonPressTest, APressOnAnyOtherButtonOrOffTheButtonsIsThePlayersPress) {
  const Seen& retry = frame({{0, TouchPhase::Began, kOnRetry}});
  EXPECT_EQ(retryClicks, 1);
  EXPECT_TRUE(retry.pressed);
  EXPECT_EQ(retry.fingers, std::vector<int>{0});
  frame({{0, TouchPhase::Ended, kOnRetry}});
  EXPECT_TRUE(frame({{1, TouchPhase::Began, kElsewhere}}).pressed);
  frame({{1, TouchPhase::Ended, kElsewhere}});
  // A hidden settings button takes no click, so the press is the game's.
  settings->setActive(false);
  EXPECT_TRUE(frame({{2, TouchPhase::Began, kOnSettings}}).pressed);
  EXPECT_EQ(settingsClicks, 0);
}

TEST_F(ButtonPressTest, OnlyTheTouchOnTheButtonIsWithheldWhenTwoBeginTogether) {
  const Seen& both =
      frame({{0, TouchPhase::Began, kOnSettings}, {1, TouchPhase::Began, kElsewhere}});
  EXPECT_TRUE(both.pressed);
  EXPECT_EQ(both.fingers, std::vector<int>{1}) << "the other finger is the game's first touch";
  const Seen& moved = frame({{0, TouchPhase::Moved, kElsewhere}, {1, TouchPhase::Moved, kOnRetry}});
  EXPECT_EQ(moved.fingers, std::vector<int>{1});
}

TEST_F(ButtonPressTest, TheMousesClickOnASettingsButtonIsNoPress) {
  // The mouse drives a touch of its own (finger number -1 in the frontends' tracker).
  const Seen& click = frame({{7, TouchPhase::Began, kOnSettings}}, true);
  EXPECT_EQ(settingsClicks, 1);
  EXPECT_FALSE(click.pressed);
  EXPECT_TRUE(click.fingers.empty());
  frame({{7, TouchPhase::Ended, kOnSettings}});
  // A press of the button with nothing on a button is the player's, as ever.
  EXPECT_TRUE(frame({{7, TouchPhase::Began, kElsewhere}}, true).pressed);
}

struct ScaleCase {
  const char* name;
  int width, height;
  float scale;
};

class UiScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(UiScaleTest, TheShorterSideSetsTheScaleWhicheverWayTheScreenIsHeld) {
  Ui ui;
  ui.referenceResolution = kReference;
  EXPECT_NEAR(ui.scaleFor(GetParam().width, GetParam().height), GetParam().scale, 1e-4f);
}

// The engine has no reference screen of its own: a layout that was given none, or one with a
// side of 0, is one screen pixel per pixel, never a division by zero.
TEST(UiScale, WithoutAReferenceOnePixelIsOnePixel) {
  for (const Vec2 reference : {Vec2{}, Vec2{0.0f, 1920.0f}, Vec2{1080.0f, 0.0f}}) {
    Ui ui;
    ui.referenceResolution = reference;
    EXPECT_EQ(ui.scaleFor(390, 844), 1.0f) << reference.x << " x " << reference.y;
    ScreenElement e;
    e.anchor = {0.5f, 0.5f};
    e.offset = {10.0f, -20.0f};
    e.size = {160.0f, 80.0f};
    const ScreenRect r = ui.rectOf(e, 390, 844);
    EXPECT_EQ(r.centre, (Vec2{205.0f, 402.0f}));
    EXPECT_EQ(r.size, (Vec2{160.0f, 80.0f}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, UiScaleTest,
    ::testing::Values(ScaleCase{"Reference", 1080, 1920, 1.0f},
                      ScaleCase{"HalfReference", 540, 960, 0.5f},
                      ScaleCase{"HalfReferenceOnItsSide", 960, 540, 0.5f},
                      ScaleCase{"TallPhone", 390, 844, 390.0f / 1080.0f},
                      ScaleCase{"TallPhoneOnItsSide", 844, 390, 390.0f / 1080.0f},
                      ScaleCase{"SmallPhoneOnItsSide", 568, 320, 568.0f / 1920.0f},
                      ScaleCase{"Square", 1000, 1000, 1000.0f / 1920.0f},
                      ScaleCase{"WideLaptop", 1280, 800, 1280.0f / 1920.0f}),
    CaseName());

}  // namespace
}  // namespace crowdhop::engine
