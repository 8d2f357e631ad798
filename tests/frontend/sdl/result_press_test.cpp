// Presses on the result screen through the window's input path (SDL events, the touch tracker,
// the engine's clicks): however many fingers (and the mouse) press a button in one frame, the
// attempt ends once, with the first button's action.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "flow/keep_variables.hpp"
#include "frontend/sdl/sdl_input.hpp"
#include "scenes/game_fixture.hpp"
#include "support/cases.hpp"

namespace crowdhop::sdl {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

constexpr int kW = 540, kH = 960;

struct Press {
  const char* button;
  bool mouse;  // the mouse instead of a finger
};

struct PressCase {
  const char* name;
  std::vector<Press> presses;  // all in one frame
  int levelAfter;
  int storedAfter;  // 0: nothing stored
};

class OnePressOneAction : public ::testing::TestWithParam<PressCase> {};

TEST_P(OnePressOneAction, ButtonsPressedTogetherActOnce) {
  const PressCase& c = GetParam();
  scenes::GameFixture g(7);
  headless::AutoplayBot bot;
  ASSERT_TRUE(g.playUntilShown(bot, "VictoryCanvas"));

  TouchInput in;
  in.setSizes(kW, kH, kW, kH);
  SDL_FingerID finger = 1;
  for (const Press& p : c.presses) {
    auto* e = g.find(p.button)->getComponent<engine::ScreenElement>();
    const engine::Vec2 at = g.engine->ui().rectOf(*e, kW, kH).centre;
    SDL_Event ev{};
    if (p.mouse) {
      ev.type = SDL_MOUSEBUTTONDOWN;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = static_cast<int>(at.x);
      ev.button.y = static_cast<int>(kH - at.y);
    } else {
      ev.type = SDL_FINGERDOWN;
      ev.tfinger.touchId = 3;
      ev.tfinger.fingerId = finger++;
      ev.tfinger.x = at.x / kW;
      ev.tfinger.y = (kH - at.y) / kH;
    }
    in.handle(ev);
  }
  engine::InputFrame frame = in.takeFrame();
  ASSERT_EQ(frame.clicks.size(), c.presses.size());
  g.frame(frame);
  g.frame(in.takeFrame());
  g.frame(in.takeFrame());
  EXPECT_EQ(KeepVariables::level, c.levelAfter);
  EXPECT_EQ(g.engine->settings().getInt("level", 0), c.storedAfter);
  EXPECT_EQ(g.engine->log().lines().back(), "Start Level Log " + std::to_string(c.levelAfter));
  EXPECT_EQ(g.engine->scenes().loadCount(), 3) << "boot, the first attempt and one reload";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, OnePressOneAction,
    ::testing::Values(PressCase{"TwoFingersOnNextLevel",
                                {{"NextLevelButton", false}, {"NextLevelButton", false}},
                                2,
                                2},
                      PressCase{"AFingerAndTheMouseOnNextLevel",
                                {{"NextLevelButton", false}, {"NextLevelButton", true}},
                                2,
                                2},
                      PressCase{"RetryThenNextLevel",
                                {{"VictoryRetryButton", false}, {"NextLevelButton", false}},
                                1,
                                0}),
    CaseName());

}  // namespace
}  // namespace crowdhop::sdl
