// The run modes of the program.
#include "app/app.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/asset_dir.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "frontend/headless/autoplay_bot.hpp"
#include "frontend/headless/headless_runner.hpp"
#include "frontend/headless/trace_writer.hpp"
#include "level/platform_generator.hpp"
#include "level/track_dump.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::app {
namespace {

uint64_t clockSeed() {
  std::random_device rd;
  const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (static_cast<uint64_t>(rd()) << 32) ^ t;
}

int dumpTrack(const Options& o, const scenes::Game& game, std::ostream& err) {
  const bool toStdout = *o.dumpTrack == "-";
  std::ofstream file;
  if (!toStdout) {
    file.open(*o.dumpTrack, std::ios::out | std::ios::trunc);
    if (!file) {
      err << "crowdhop: cannot write " << *o.dumpTrack << "\n";
      return 2;
    }
  }
  // No data folder: the stored progress stays untouched.
  engine::EngineConfig cfg;
  cfg.seed = *o.seed;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  if (toStdout) {
    // The JSON owns standard output here; the generator's log lines go to standard error.
    engine.log().setLineSink([&err](std::string_view t) { err << t << "\n"; });
  }
  game.install(engine);
  KeepVariables::level = *o.level;
  // Only the creation steps run: the track stands as GenerateLevel left it.
  engine.start(scenes::kGameScene);
  engine::SceneObject* genObj = engine.scene().find("PlatformGenerator");
  const PlatformGenerator* gen = genObj ? genObj->getComponent<PlatformGenerator>() : nullptr;
  if (!gen) {
    err << "crowdhop: the game scene has no track generator\n";
    return 1;
  }
  const std::string json = dumpTrackJson(*o.level, *o.seed, *gen, game.assets().platform);
  std::ostream& out = toStdout ? std::cout : file;
  out << json;
  out.flush();
  if (!out) {
    err << "crowdhop: writing " << *o.dumpTrack << " failed\n";
    return 2;
  }
  return 0;
}

}  // namespace

int runApp(const Options& o, const WindowFrontend* window, std::ostream& out, std::ostream& err) {
  // With no game running there are no log lines to keep apart: help and version are the
  // program's output.
  if (o.help) {
    out << usageText();
    out.flush();
    return 0;
  }
  if (o.version) {
    out << "crowdhop " << CROWDHOP_VERSION << "\n";
    out.flush();
    return 0;
  }
  std::string scenePath;
  if (o.sceneData) {
    scenePath = *o.sceneData;
  } else {
    std::string why;
    std::error_code ec;
    const auto dir = findAssetDir(executablePath(), std::filesystem::current_path(ec), why);
    if (!dir) {
      err << "crowdhop: " << why << "\n";
      return 2;
    }
    scenePath = (*dir / "scene.toml").string();
  }
  auto loaded = scenes::loadDesignerValues(scenePath);
  if (auto* e = std::get_if<scenes::SceneDataError>(&loaded)) {
    err << "crowdhop: " << e->message << "\n";
    return 2;
  }
  const scenes::Game game(std::get<scenes::DesignerValues>(loaded));

  if (o.dumpTrack) return dumpTrack(o, game, err);

  // Which frontend plays: the window when there is a display (a screenshot needs none), else the
  // headless frame loop, where with no --headless the bot plays a demo.
  std::string why;
  const bool canWindow = window && window->run;
  const bool useWindow =
      !o.headless && canWindow && (o.screenshot || window->displayAvailable(why));
  if (!o.headless && !useWindow && o.screenshot) {
    err << "crowdhop: this build has no window frontend, so it cannot take a screenshot\n";
    return 2;
  }
  const bool demo = !o.headless && !useWindow;
  const bool botPlays = o.autoplay || o.screenshot || demo;

  const uint64_t seed = o.seed.value_or(clockSeed());
  if (!o.seed) err << "crowdhop: seed " << seed << "\n";

  engine::EngineConfig cfg;
  // The bot's runs are not the player's: they store nothing unless a data folder is named.
  cfg.dataDir = o.dataDir.value_or(botPlays ? std::string() : defaultDataDir());
  cfg.seed = seed;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  game.install(engine);
  engine.start(scenes::kBootScene);

  AutoplayBot bot;
  HeadlessOptions h;
  h.attempts = o.attempts;
  h.attemptLimitSeconds = o.attemptLimitSeconds;
  h.tracePath = o.tracePath.value_or("");
  h.seed = seed;

  if (useWindow) {
    TraceWriter trace;
    if (o.tracePath && !trace.start(engine, *o.tracePath, err)) return 2;
    std::string error;
    int code = window->run(engine, o, botPlays ? &bot : nullptr, error);
    if (!error.empty()) err << "crowdhop: " << error << "\n";
    if (!trace.finish(err) && code == 0) code = 2;
    return code;
  }
  if (demo) {
    err << "crowdhop: " << (canWindow ? why : std::string("this build has no window frontend"))
        << "; the bot plays a headless demo instead (watch the log below)\n";
    return runHeadless(engine, &bot, h, err);
  }
  return runHeadless(engine, o.autoplay ? &bot : nullptr, h, err);
}

}  // namespace crowdhop::app
