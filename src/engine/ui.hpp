// Screen layout and clicks: maps ScreenElements from their reference resolution to the real
// screen and sends a click to the topmost visible button under it.
#pragma once

#include "engine/math.hpp"

namespace crowdhop::engine {

class Scene;
class ScreenElement;

struct ScreenRect {
  Vec2 centre;  // pixels, origin bottom-left
  Vec2 size;    // pixels
  bool contains(Vec2 p) const {
    return p.x >= centre.x - size.x * 0.5f && p.x <= centre.x + size.x * 0.5f &&
           p.y >= centre.y - size.y * 0.5f && p.y <= centre.y + size.y * 0.5f;
  }
};

class Ui {
 public:
  // The portrait screen the layout is made for, in pixels; the game gives it. A landscape screen
  // (wider than tall) fits the reference turned on its side instead, so the screen's shorter
  // side sets the scale whichever way the device is held, and nothing shrinks with the height of
  // a landscape screen. Without one (either side 0) the layout is one screen pixel per pixel.
  Vec2 referenceResolution;

  // Pixels per reference pixel on a screen of this size (the layout fits the reference inside).
  float scaleFor(int screenWidth, int screenHeight) const;
  ScreenRect rectOf(const ScreenElement& e, int screenWidth, int screenHeight) const;
  // Sends a click at a screen position to the topmost visible element with a handler under it.
  // Returns the element that took it, or nullptr.
  ScreenElement* click(Scene& scene, Vec2 position, int screenWidth, int screenHeight) const;
};

}  // namespace crowdhop::engine
