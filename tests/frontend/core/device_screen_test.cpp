// The browser's screen in device pixels: CSS points map to device pixels from the bottom-left
// and back, a drag counts the phone's own pixels whatever the canvas's render scale, and every
// element of the game's screens is hit-tested where the canvas (capped at two pixels per CSS
// pixel) draws it.
#include "frontend/core/device_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui.hpp"
#include "scenes/game_fixture.hpp"
#include "support/cases.hpp"

namespace crowdhop::frontend {
namespace {

TEST(DeviceScreen, MapsCssPointsToDevicePixelsFromTheBottomLeftAndBack) {
  const DeviceScreen s = DeviceScreen::of(390, 844, 3.0);
  EXPECT_EQ(s.width, 1170);
  EXPECT_EQ(s.height, 2532);
  const engine::Vec2 top = s.fromCss(0, 0);
  EXPECT_EQ(top.x, 0.0f);
  EXPECT_EQ(top.y, 2532.0f);
  const engine::Vec2 mid = s.fromCss(195, 422);
  EXPECT_FLOAT_EQ(mid.x, 585.0f);
  EXPECT_FLOAT_EQ(mid.y, 1266.0f);
  double x = 0, y = 0;
  s.toCss(s.fromCss(100.5, 700.25), x, y);
  EXPECT_NEAR(x, 100.5, 1e-3);
  EXPECT_NEAR(y, 700.25, 1e-3);
  // A drag of 50 device pixels, a third as many CSS pixels on this phone, is one world unit.
  EXPECT_NEAR(s.fromCss(150 + 50.0 / 3.0, 600).x - s.fromCss(150, 600).x, 50.0f, 1e-3f);
}

TEST(DeviceScreen, ARatioOrSizeThatIsNoPositiveNumberCountsAsOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double ratio : {0.0, -2.0, nan}) {
    const DeviceScreen s = DeviceScreen::of(400, 700, ratio);
    EXPECT_EQ(s.width, 400);
    EXPECT_EQ(s.height, 700);
  }
  const DeviceScreen empty = DeviceScreen::of(0, nan, 2.0);
  EXPECT_EQ(empty.width, 2);
  EXPECT_EQ(empty.height, 2);
}

struct PageCase {
  const char* name;
  double cssWidth, cssHeight, ratio;
};
using testing::PrintTo;

class ButtonsLineUp : public ::testing::TestWithParam<PageCase> {};

// The canvas as the page sizes it: at most two pixels per CSS pixel.
int canvasPixels(double css, double ratio) {
  return std::max(1, static_cast<int>(std::lround(css * std::clamp(ratio, 1.0, 2.0))));
}

TEST_P(ButtonsLineUp, WhereTheCanvasDrawsThemAndWhereTheGameHitTestsThem) {
  const PageCase& c = GetParam();
  const DeviceScreen device = DeviceScreen::of(c.cssWidth, c.cssHeight, c.ratio);
  const int cw = canvasPixels(c.cssWidth, c.ratio), ch = canvasPixels(c.cssHeight, c.ratio);
  const double kx = static_cast<double>(cw) / device.width;
  const double ky = static_cast<double>(ch) / device.height;
  scenes::GameFixture g(7);
  g.frame();
  int elements = 0;
  g.engine->scene().forEachObject([&](engine::SceneObject& o) {
    const auto* e = o.getComponent<engine::ScreenElement>();
    if (!e) return;
    ++elements;
    const engine::ScreenRect drawn = g.engine->ui().rectOf(*e, cw, ch);
    const engine::ScreenRect hit = g.engine->ui().rectOf(*e, device.width, device.height);
    auto d = [](float v) { return static_cast<double>(v); };
    // Within a canvas pixel.
    EXPECT_NEAR(d(hit.centre.x) * kx, d(drawn.centre.x), 1.0) << o.name();
    EXPECT_NEAR(d(hit.centre.y) * ky, d(drawn.centre.y), 1.0) << o.name();
    EXPECT_NEAR(d(hit.size.x) * kx, d(drawn.size.x), 1.0 + 1e-3 * d(drawn.size.x)) << o.name();
    EXPECT_NEAR(d(hit.size.y) * ky, d(drawn.size.y), 1.0 + 1e-3 * d(drawn.size.y)) << o.name();
  });
  EXPECT_GT(elements, 10);
}

INSTANTIATE_TEST_SUITE_P(Pages, ButtonsLineUp,
                         ::testing::Values(PageCase{"PhonePortraitAtThree", 390, 844, 3.0},
                                           PageCase{"PhoneLandscapeAtThree", 844, 390, 3.0},
                                           PageCase{"SmallPhoneAtTwo", 320, 568, 2.0},
                                           PageCase{"OddRatio2Point625", 412, 915, 2.625},
                                           PageCase{"LaptopAtOnePointTwoFive", 1280, 800, 1.25}),
                         testing::CaseName());

}  // namespace
}  // namespace crowdhop::frontend
