// Test helper: the program's window frontend as the program makes it, for runs of the whole app on
// whatever SDL driver the test chose (offscreen), without waiting for the display's refresh.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/options.hpp"
#include "frontend/sdl/sdl_frontend.hpp"

namespace crowdhop::sdl {

inline app::WindowFrontend offscreenWindow() {
  app::WindowFrontend window;
  window.displayAvailable = [](std::string&) { return true; };
  window.run = [](engine::Engine& engine, const app::Options& o, frontend::InputSource* bot,
                  std::function<bool()> finished, std::string& error) {
    SdlOptions s;
    s.frames = o.frames;
    s.vsync = false;
    s.finished = std::move(finished);
    return runSdl(engine, s, bot, error);
  };
  return window;
}

}  // namespace crowdhop::sdl
