// crowdhop: entry point. Parses the command line and hands over to the app, with the SDL window
// frontend when this build has it.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/options.hpp"
#ifdef CROWDHOP_WITH_SDL
#include "frontend/sdl/sdl_frontend.hpp"
#endif

int main(int argc, char** argv) {
  using namespace crowdhop;
  std::vector<std::string> args(argc > 0 ? argv + 1 : argv, argv + argc);
  auto parsed = app::parseOptions(args);
  if (auto* e = std::get_if<app::UsageError>(&parsed)) {
    std::cerr << "crowdhop: " << e->message << "\n";
    return 2;
  }
  const app::Options& options = std::get<app::Options>(parsed);
  // The help names the program as it was started (crowdhop, crowdhop-headless).
  const std::string program =
      argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "crowdhop";
#ifdef CROWDHOP_WITH_SDL
  app::WindowFrontend window;
  window.displayAvailable = [](std::string& why) { return sdl::displayAvailable(why); };
  window.run = [](engine::Engine& engine, const app::Options& o, frontend::InputSource* bot,
                  std::function<bool()> finished, std::string& error) {
    sdl::SdlOptions s;
    if (o.screenshot) s.screenshotPath = *o.screenshot;
    s.frames = o.frames;
    s.finished = std::move(finished);
    return sdl::runSdl(engine, s, bot, error);
  };
  return app::runApp(options, &window, std::cout, std::cerr, program);
#else
  return app::runApp(options, nullptr, std::cout, std::cerr, program);
#endif
}
