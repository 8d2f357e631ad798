// The run modes of the program.
#include "app/app.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>

#include "app/asset_dir.hpp"
#include "app/bot_options.hpp"
#include "app/picture_mode.hpp"
#include "app/replay.hpp"
#include "engine/engine.hpp"
#include "engine/text_limit.hpp"
#include "flow/keep_variables.hpp"
#include "frontend/headless/autoplay_bot.hpp"
#include "frontend/headless/headless_runner.hpp"
#include "frontend/headless/run_outputs.hpp"
#include "level/platform_generator.hpp"
#include "level/track_dump.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/stored_level.hpp"

namespace crowdhop::app {
namespace {

using engine::cutForMessage;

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

int runApp(const Options& o, const WindowFrontend* window, std::ostream& out, std::ostream& err,
           const std::string& program) {
  // With no game running there are no log lines to keep apart: help and version are the
  // program's output.
  if (o.help) {
    out << usageText(program, window != nullptr);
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
  const scenes::DesignerValues& values = std::get<scenes::DesignerValues>(loaded);
  const scenes::Game game(values);

  if (o.dumpTrack) return dumpTrack(o, game, err);
  if (o.trackPicture) return drawTrackPicture(o, game, err);

  std::optional<Replay> replay;
  if (o.replayPath) {
    auto r = loadReplay(*o.replayPath);
    if (auto* e = std::get_if<std::string>(&r)) {
      err << "crowdhop: " << *e << "\n";
      return 2;
    }
    replay = std::move(std::get<Replay>(r));
    if (replay->header.gameVersion != CROWDHOP_VERSION) {
      err << "crowdhop: " << *o.replayPath << " was recorded by crowdhop "
          << cutForMessage(replay->header.gameVersion, 40) << ", this is " << CROWDHOP_VERSION
          << "; it cannot be replayed here\n";
      return 2;
    }
    if (replay->header.dataDigest != values.dataDigest) {
      err << "crowdhop: " << *o.replayPath << " was recorded with other designer data (digest "
          << cutForMessage(replay->header.dataDigest, 40) << ", this is " << values.dataDigest
          << "); it cannot be replayed here\n";
      return 2;
    }
  }

  // Which frontend plays: the window when there is a display (a screenshot needs none), else the
  // headless frame loop, where with no --headless the bot (or the replay) plays a demo.
  std::string why;
  const bool canWindow = window && window->run;
  const bool useWindow =
      !o.headless && canWindow && (o.screenshot || window->displayAvailable(why));
  if (!o.headless && !useWindow && o.screenshot) {
    err << "crowdhop: this build has no window frontend, so it cannot take a screenshot\n";
    return 2;
  }
  const bool demo = !o.headless && !useWindow;
  const bool botPlays = !replay && (o.autoplay || o.screenshot || demo);

  const uint64_t seed = replay ? replay->header.seed : o.seed.value_or(clockSeed());
  if (!o.seed && !replay) err << "crowdhop: seed " << seed << "\n";

  engine::EngineConfig cfg;
  // The bot's runs are not the player's: they store nothing unless a data folder is named. A
  // replay plays in memory from its recorded level: the player's progress stays untouched, and
  // so does it for a run started at a chosen --level.
  if (!replay && !o.level)
    cfg.dataDir = o.dataDir.value_or(botPlays ? std::string() : defaultDataDir());
  cfg.seed = seed;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  if (replay && replay->header.startLevel)
    scenes::setStoredLevel(engine, *replay->header.startLevel);
  if (o.level) scenes::setStoredLevel(engine, *o.level);
  // With the summary on standard output, the game's log lines go to standard error.
  if (o.summaryPath && *o.summaryPath == "-")
    engine.log().setLineSink([&err](std::string_view t) { err << t << "\n"; });
  game.install(engine);

  ReplayRecorder recorder;
  if (o.recordPath) {
    ReplayHeader header;
    header.gameVersion = CROWDHOP_VERSION;
    header.seed = seed;
    header.dataDigest = values.dataDigest;
    if (engine.settings().hasKey(KeepVariables::kLevelKey))
      header.startLevel = engine.settings().getInt(KeepVariables::kLevelKey, 1);
    std::string error;
    if (!recorder.open(*o.recordPath, header, error)) {
      err << "crowdhop: " << error << "\n";
      return 2;
    }
    recorder.attach(engine);
  }
  engine.start(scenes::kBootScene);

  const std::optional<BotInfo> botInfo = botPlays ? std::optional(botOf(o)) : std::nullopt;
  AutoplayBot bot(botInfo ? botInfo->values : BotSkill{}, seed);
  std::optional<ReplayInput> replayInput;
  if (replay) replayInput.emplace(std::move(replay->runs));
  InputSource* driver = replayInput ? static_cast<InputSource*>(&*replayInput) : &bot;
  HeadlessOptions h;
  // A replay ends with its frames, not after a number of results.
  h.attempts = replayInput ? std::numeric_limits<int>::max() : o.attempts;
  h.attemptLimitSeconds = o.attemptLimitSeconds;
  h.seed = seed;

  // The trace and the summary watch the run from its first frame, whichever frontend plays.
  RunOutputs outputs;
  RunOutputOptions written;
  written.tracePath = o.tracePath.value_or("");
  written.traceEvents = o.traceEvents;
  written.summaryPath = o.summaryPath.value_or("");
  written.seed = seed;
  written.bot = botInfo;
  int code = 0;
  if (!outputs.start(engine, written, out, err)) {
    code = 2;
  } else if (useWindow) {
    // --attempts ends a window run too, after that many results, as it ends a headless one.
    std::function<bool()> finished;
    AttemptTracker tracker(engine);
    if (o.attemptsGiven) {
      tracker.update();
      finished = [&tracker, &o] {
        return tracker.update() && tracker.finishedAttempts() >= o.attempts;
      };
    }
    std::string error;
    code = window->run(engine, o, (botPlays || replayInput) ? driver : nullptr, std::move(finished),
                       error);
    if (!error.empty()) err << "crowdhop: " << error << "\n";
  } else if (demo) {
    err << "crowdhop: " << (canWindow ? why : std::string("this build has no window frontend"))
        << (replayInput ? "; the replay plays headless instead\n"
                        : "; the bot plays a headless demo instead (watch the log below)\n");
    code = runHeadless(engine, driver, h, err);
  } else {
    code = runHeadless(engine, (o.autoplay || replayInput) ? driver : nullptr, h, err);
  }
  // The headless runner ends with 1 only when an attempt reached no result within its limit.
  const bool atLimit = !useWindow && code == 1;
  if (!outputs.finish(atLimit ? RunEnding::Limit : RunEnding::Finished, err) && code == 0) code = 2;
  if (o.recordPath && !recorder.finish(engine)) {
    err << "crowdhop: writing the replay file " << *o.recordPath << " failed\n";
    return code == 0 ? 2 : code;
  }
  return code;
}

}  // namespace crowdhop::app
