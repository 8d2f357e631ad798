// The window frontend: an SDL2 window with an OpenGL ES 3 (or GL 3.3) renderer, touch and mouse
// input, SDL_mixer sound and SDL_ttf text, driving Engine::runFrame once per displayed frame.
// It can also run a number of frames and save the last one as a PNG, with no display at all.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "frontend/core/input_source.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::sdl {

struct SdlOptions {
  int width = 540;
  int height = 960;
  // With a path: run `frames` frames (with the input source), save the last one there as a PNG,
  // exit. Those frames advance by a fixed 1/60 s, so the picture does not depend on the speed
  // of the machine; there is no sound and no vsync, and no display is needed.
  std::optional<std::string> screenshotPath;
  int frames = 180;
  // Asked after every frame: once it says the run is over (the bot's attempts are played), the
  // loop ends as if the player had quit.
  std::function<bool()> finished;
  bool vsync = true;
  // Multisampling costs three to four times the frame on a software rasteriser; off by default.
  int msaaSamples = 0;
};

// The video driver SDL picks here ("x11", "wayland", "offscreen", ...), or "" when none starts.
std::string currentVideoDriver();
// Whether a real display is there: false when SDL video fails or picks the "offscreen" or
// "dummy" driver; `why` then says so in one line.
bool displayAvailable(std::string& why);
bool displayAvailable();

// Plays until the player quits (Esc or closing the window: returns 0), or in screenshot mode
// runs the frames and writes the picture (returns 0). `bot` supplies the input when given,
// otherwise the mouse and touch screen do. A failure (no GL context, no font, unwritable
// screenshot) returns non-zero with one line in `error`.
int runSdl(engine::Engine& engine, const SdlOptions& options, frontend::InputSource* bot,
           std::string& error);
// As above, with a failure's line printed on standard error.
int runSdl(engine::Engine& engine, const SdlOptions& options, frontend::InputSource* bot);

}  // namespace crowdhop::sdl
