// The screen as the game sees it in a browser: the page's CSS size times the device's pixel
// ratio, whatever the canvas's render scale. Touches and the screen size handed to the engine
// are in these device pixels, so a drag is counted in the phone's own screen pixels, the same
// drag moves the leader as far on every phone of a density, and buttons are hit-tested where
// the canvas draws them: the screen layout scales with the screen, so the canvas's picture and
// this screen differ only by one factor.
#pragma once

#include "engine/math.hpp"

namespace crowdhop::frontend {

struct DeviceScreen {
  int width = 1, height = 1;           // device pixels
  double cssWidth = 1, cssHeight = 1;  // the page's CSS pixels

  // A ratio that is not a positive number counts as 1; sizes are at least one pixel.
  static DeviceScreen of(double cssWidth, double cssHeight, double devicePixelRatio);
  // A point in CSS pixels from the page's top-left, in device pixels from the bottom-left.
  engine::Vec2 fromCss(double x, double y) const;
  // Back: device pixels from the bottom-left to CSS pixels from the top-left.
  void toCss(engine::Vec2 p, double& x, double& y) const;
};

}  // namespace crowdhop::frontend
