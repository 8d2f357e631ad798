// The run modes of the program.
#include "app/app.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>

#include "app/asset_dir.hpp"
#include "app/bot_options.hpp"
#include "app/picture_mode.hpp"
#include "app/replay.hpp"
#include "engine/engine.hpp"
#include "engine/file_write.hpp"
#include "engine/text_limit.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/headless_runner.hpp"
#include "run/headless/run_outputs.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/stored_level.hpp"

namespace crowdhop::app {
namespace {

using engine::cutForMessage;
using engine::pathForMessage;

uint64_t clockSeed() {
  std::random_device rd;
  const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (static_cast<uint64_t>(rd()) << 32) ^ t;
}

// A replay played in the window ends, as a headless one does, when an attempt runs past the
// limit: the window itself counts no attempts.
class LimitedReplay final : public frontend::InputSource {
 public:
  LimitedReplay(engine::Engine& engine, ReplayInput& replay, double limitSeconds)
      : replay_(replay), tracker_(engine), limitSeconds_(limitSeconds) {
    tracker_.update();
  }
  engine::InputFrame next(engine::Engine& engine, int screenWidth, int screenHeight) override {
    // Asked before each frame: the tracker sees the frame before it.
    tracker_.update();
    pastLimit_ = tracker_.pastLimit(limitSeconds_);
    return replay_.next(engine, screenWidth, screenHeight);
  }
  std::optional<double> frameSeconds() const override { return replay_.frameSeconds(); }
  bool exhausted() const override { return pastLimit_ || replay_.exhausted(); }
  bool pastLimit() const { return pastLimit_; }
  const headless::AttemptTracker& tracker() const { return tracker_; }

 private:
  ReplayInput& replay_;
  headless::AttemptTracker tracker_;
  double limitSeconds_;
  bool pastLimit_ = false;
};

int dumpTrack(const Options& o, const scenes::Game& game, std::ostream& err) {
  const bool toStdout = *o.dumpTrack == "-";
  engine::OutputFile file;
  if (!toStdout) {
    std::string why;
    if (!file.open(*o.dumpTrack, engine::OutputFile::Mode::replace, why)) {
      err << "crowdhop: cannot write " << pathForMessage(*o.dumpTrack) << ": " << why << "\n";
      return 2;
    }
  }
  // The JSON owns standard output when it goes there; the generator's log lines go to standard
  // error then.
  std::function<void(std::string_view)> logLine;
  if (toStdout) logLine = [&err](std::string_view t) { err << t << "\n"; };
  std::string error;
  const std::string json = game.dumpTrack(*o.level, *o.seed, error, logLine);
  if (json.empty()) {
    err << "crowdhop: " << error << "\n";
    return 1;
  }
  bool ok = true;
  if (toStdout) {
    std::cout << json;
    std::cout.flush();
    ok = static_cast<bool>(std::cout);
  } else {
    file.write(json);
    ok = file.close();
  }
  if (!ok) {
    err << "crowdhop: writing " << pathForMessage(*o.dumpTrack) << " failed"
        << (toStdout ? std::string() : ": " + file.failure()) << "\n";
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

  // A replay file is checked whole here, then read again frame by frame as it plays.
  std::unique_ptr<ReplayFile> replay;
  if (o.replayPath) {
    auto r = ReplayFile::open(*o.replayPath);
    if (auto* e = std::get_if<std::string>(&r)) {
      err << "crowdhop: " << *e << "\n";
      return 2;
    }
    replay = std::move(std::get<std::unique_ptr<ReplayFile>>(r));
    const ReplayHeader& header = replay->header();
    if (header.gameVersion != CROWDHOP_VERSION) {
      err << "crowdhop: " << pathForMessage(*o.replayPath) << " was recorded by crowdhop "
          << cutForMessage(header.gameVersion, 40) << ", this is " << CROWDHOP_VERSION
          << "; it cannot be replayed here\n";
      return 2;
    }
    if (header.dataDigest != values.dataDigest) {
      err << "crowdhop: " << pathForMessage(*o.replayPath)
          << " was recorded with other designer data (digest "
          << cutForMessage(header.dataDigest, 40) << ", this is " << values.dataDigest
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
  // The picture is written after all the frames: what stands in its place is checked first.
  if (o.screenshot) {
    if (const auto problem = engine::outputProblem(*o.screenshot)) {
      err << "crowdhop: cannot write " << pathForMessage(*o.screenshot) << ": it " << *problem
          << "\n";
      return 2;
    }
  }
  const bool demo = !o.headless && !useWindow;
  const bool botPlays = !replay && (o.autoplay || o.screenshot || demo);

  const uint64_t seed = replay ? replay->header().seed : o.seed.value_or(clockSeed());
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
  if (replay && replay->header().startLevel)
    scenes::setStoredLevel(engine, *replay->header().startLevel);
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
    header.startLevel = scenes::GameProbe(engine).storedLevel();
    std::string error;
    if (!recorder.open(*o.recordPath, header, error)) {
      err << "crowdhop: " << error << "\n";
      return 2;
    }
    recorder.attach(engine);
  }
  engine.start(scenes::kBootScene);

  const std::optional<headless::BotInfo> botInfo =
      botPlays ? std::optional(botOf(o)) : std::nullopt;
  headless::AutoplayBot bot(botInfo ? botInfo->values : headless::BotSkill{}, seed);
  std::optional<ReplayInput> replayInput;
  if (replay) replayInput.emplace(std::move(replay));
  frontend::InputSource* driver =
      replayInput ? static_cast<frontend::InputSource*>(&*replayInput) : &bot;
  headless::HeadlessOptions h;
  // A replay ends with its frames, not after a number of results.
  h.untilInputEnds = replayInput.has_value();
  h.attempts = o.attempts;
  h.attemptLimitSeconds = o.attemptLimitSeconds;
  h.seed = seed;

  // The trace and the summary watch the run from its first frame, whichever frontend plays.
  headless::RunOutputs outputs;
  headless::RunOutputOptions written;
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
    headless::AttemptTracker tracker(engine);
    if (o.attemptsGiven) {
      tracker.update();
      finished = [&tracker, &o] {
        return tracker.update() && tracker.finishedAttempts() >= o.attempts;
      };
    }
    std::optional<LimitedReplay> limited;
    if (replayInput) {
      limited.emplace(engine, *replayInput, o.attemptLimitSeconds);
      driver = &*limited;
    }
    std::string error;
    code = window->run(engine, o, (botPlays || replayInput) ? driver : nullptr, std::move(finished),
                       error);
    if (!error.empty()) err << "crowdhop: " << error << "\n";
    if (limited && limited->pastLimit() && code == 0) {
      err << headless::attemptLimitMessage(limited->tracker(), scenes::GameProbe(engine),
                                           o.attemptLimitSeconds, seed)
          << "\n";
      code = 1;
    }
  } else if (demo) {
    err << "crowdhop: " << (canWindow ? why : std::string("this build has no window frontend"))
        << (replayInput ? "; the replay plays headless instead\n"
                        : "; the bot plays a headless demo instead (watch the log below)\n");
    code = headless::runHeadless(engine, driver, h, err);
  } else {
    code = headless::runHeadless(engine, (o.autoplay || replayInput) ? driver : nullptr, h, err);
  }
  if (replayInput && !replayInput->error().empty()) {
    err << "crowdhop: " << replayInput->error() << "\n";
    if (code == 0) code = 2;
  }
  // The headless runner ends with 1 only when an attempt reached no result within its limit.
  const bool atLimit = !useWindow && code == 1;
  if (!outputs.finish(atLimit ? headless::RunEnding::Limit : headless::RunEnding::Finished, err) &&
      code == 0)
    code = 2;
  if (o.recordPath && !recorder.finish(engine)) {
    err << "crowdhop: writing the replay file " << pathForMessage(*o.recordPath) << " failed\n";
    return code == 0 ? 2 : code;
  }
  return code;
}

}  // namespace crowdhop::app
