// The part of the page's state view (`crowdhop.state()`) about what the player sees and touches:
// the settings switches, every button's rectangle and whether it shows, and the world labels the
// last frame drew, all in CSS pixels from the canvas's top-left, where a test taps or looks.
#pragma once

#include "engine/json_text.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::sdl {
class Renderer;
}  // namespace crowdhop::sdl

namespace crowdhop::frontend {
struct FrameScene;
struct DeviceScreen;
}  // namespace crowdhop::frontend

namespace crowdhop::web {

// Adds `targets` (every button of the game's screens by name: centre x, centre y, width, height
// in CSS pixels, where the game hit-tests it, and whether it shows) and `labels` (the world
// labels the frame drew: text, place, fade, box) to the state document `j`.
// `frame` is the last frame drawn, or nullptr when the last frame drew nothing (a scene was
// loaded): its labels are then left out. `canvasWidth` and `canvasHeight` are the canvas's
// pixels, in which the labels were drawn; the buttons are hit-tested on the device screen.
void addPlayState(engine::Json& j, engine::Engine& engine, const sdl::Renderer& renderer,
                  const frontend::FrameScene* frame, int canvasWidth, int canvasHeight,
                  const frontend::DeviceScreen& device);

}  // namespace crowdhop::web
