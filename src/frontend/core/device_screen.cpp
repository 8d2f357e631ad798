// CSS pixels of a page to the device pixels the game counts in, and back.
#include "frontend/core/device_screen.hpp"

#include <algorithm>
#include <cmath>

namespace crowdhop::frontend {

// Sanitises the page size and ratio once, so that width, height and both CSS sizes are at least 1
// and neither conversion divides by zero: 390 by 844 at ratio 3 gives 1170 by 2532.
DeviceScreen DeviceScreen::of(double cssWidth, double cssHeight, double devicePixelRatio) {
  DeviceScreen s;
  s.cssWidth = std::isfinite(cssWidth) ? std::max(cssWidth, 1.0) : 1.0;
  s.cssHeight = std::isfinite(cssHeight) ? std::max(cssHeight, 1.0) : 1.0;
  const double ratio =
      std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
  s.width = std::max(1, static_cast<int>(std::lround(s.cssWidth * ratio)));
  s.height = std::max(1, static_cast<int>(std::lround(s.cssHeight * ratio)));
  return s;
}

engine::Vec2 DeviceScreen::fromCss(double x, double y) const {
  // The rounded size sets the scales, not the ratio, so the page's far edges land exactly on width
  // and height.
  const double sx = width / cssWidth, sy = height / cssHeight;
  return {static_cast<float>(x * sx), static_cast<float>(height - y * sy)};
}

void DeviceScreen::toCss(engine::Vec2 p, double& x, double& y) const {
  x = static_cast<double>(p.x) * cssWidth / width;
  y = (height - static_cast<double>(p.y)) * cssHeight / height;
}

}  // namespace crowdhop::frontend
