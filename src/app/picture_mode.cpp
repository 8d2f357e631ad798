// The track picture of a level and seed: the game is started as a run starts it (boot scene, then
// the game scene at the chosen level) until the gates have settled their values, then drawn.
#include "app/picture_mode.hpp"

#include <cctype>
#include <ostream>

#include "engine/engine.hpp"
#include "engine/file_read.hpp"
#include "engine/file_write.hpp"
#include "engine/text_limit.hpp"
#include "run/headless/picture/track_picture.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/stored_level.hpp"

namespace crowdhop::app {
namespace {

// A trace of a long window session is the largest input; a summary is far smaller.
constexpr std::size_t kMaxRunFile = std::size_t{512} << 20;

// The options allow .svg and .png in any case.
bool isPng(const std::string& path) {
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

}  // namespace

int drawTrackPicture(const Options& o, const scenes::Game& game, std::ostream& err) {
  // The run to draw over the track is read first: a bad file costs no game.
  std::string runPath, runText;
  if (o.tracePath || o.summaryPath) {
    runPath = o.tracePath ? *o.tracePath : *o.summaryPath;
    const engine::FileRead r = engine::readRegularFile(runPath, kMaxRunFile);
    if (r.status != engine::FileRead::Status::ok) {
      err << "crowdhop: " << engine::pathForMessage(runPath) << " "
          << engine::describeFailure(r, kMaxRunFile) << "\n";
      return 2;
    }
    runText = r.text;
  }

  engine::EngineConfig cfg;  // no data folder: the stored progress stays untouched
  cfg.seed = *o.seed;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  scenes::setStoredLevel(engine, *o.level);
  game.install(engine);
  engine.start(scenes::kBootScene);
  const scenes::GameProbe probe(engine);
  // The boot scene loads the game scene in its first frame; the next frame's first-frame steps
  // settle every gate's value (and nothing moves before the first press).
  for (int f = 0; f < 10 && (!probe.inGame() || engine.sceneAwaitsFirstFrame()); ++f)
    engine.runFrame(engine::InputFrame{}, 1.0 / 60.0);
  const std::vector<scenes::TrackEntry> track = probe.track();
  if (track.empty()) {
    err << "crowdhop: the game scene built no track\n";
    return 2;
  }

  picture::RunOverlay run;
  if (!runPath.empty()) {
    std::string why;
    const bool ok = o.tracePath
                        ? picture::overlayFromTrace(runText, run, why)
                        : picture::overlayFromSummary(runText, *o.level, *o.seed, track, run, why);
    if (!ok) {
      err << "crowdhop: " << engine::pathForMessage(runPath) << ": " << why << "\n";
      return 2;
    }
  }
  const picture::Picture pic = picture::trackPicture(track, game.assets().palette, *o.level,
                                                     *o.seed, runPath.empty() ? nullptr : &run);
  const std::string bytes = isPng(*o.trackPicture) ? picture::pngBytes(pic) : picture::svgText(pic);
  engine::OutputFile file;
  std::string why;
  if (!file.open(*o.trackPicture, engine::OutputFile::Mode::replace, why)) {
    err << "crowdhop: cannot write " << engine::pathForMessage(*o.trackPicture) << ": " << why
        << "\n";
    return 2;
  }
  file.write(bytes);
  if (!file.close()) {
    err << "crowdhop: writing " << engine::pathForMessage(*o.trackPicture)
        << " failed: " << file.failure() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace crowdhop::app
