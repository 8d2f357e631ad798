// Runs crowdhop as the command line asks: the window, the headless game with or without the bot,
// the track dump. The window frontend is handed in, so this builds without SDL.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/options.hpp"
#include "frontend/core/input_source.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::app {

struct WindowFrontend {
  // Whether a real display can be used; if not, `why` says what was found instead.
  std::function<bool(std::string& why)> displayAvailable;
  // Plays in a window until the player quits, `finished` says the run is over (asked after every
  // frame; may be empty), or, with a screenshot path, for a number of frames. Returns the exit
  // code; a failure fills `error` with one line.
  std::function<int(engine::Engine&, const Options&, frontend::InputSource* bot,
                    std::function<bool()> finished, std::string& error)>
      run;
};

// Help and version go to `out`; every other message of the program's own goes to `err` (the
// game's log lines keep standard output). `program` is the name the help gives the program.
int runApp(const Options& options, const WindowFrontend* window, std::ostream& out,
           std::ostream& err, const std::string& program = "crowdhop");

}  // namespace crowdhop::app
