// The part of the page's state view (`crowdhop.state()`) about what the player sees and touches:
// the settings switches, every button's rectangle and whether it shows, and the world labels the
// last frame drew, all in CSS pixels from the canvas's top-left, where a test taps or looks.
#pragma once

#include <string>

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::sdl {
class Renderer;
struct FrameScene;
}  // namespace crowdhop::sdl

namespace crowdhop::web {

// `"sound":..,"vibration":..,"targets":{..},"labels":[..]`, to go inside the state's object.
// `width` and `height` are the canvas's pixels, `cssWidth` and `cssHeight` its CSS size.
std::string playStateMembers(engine::Engine& engine, const sdl::Renderer& renderer,
                             const sdl::FrameScene& frame, int width, int height, double cssWidth,
                             double cssHeight);

}  // namespace crowdhop::web
