// The benchmarks' play of the game: level 6, seed 38, the bot's input recorded once.
#include "game_play.hpp"

#include "scenes/game_classes.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/stored_level.hpp"

namespace crowdhop::bench {

// The physics step listener captures this object's address, so a play must stay where it was built
// for as long as its engine runs.
GamePlay::GamePlay(const scenes::Game& game, std::vector<engine::InputFrame>* script)
    : script_(script) {
  engine::EngineConfig cfg;
  cfg.seed = kPlaySeed;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine_ = std::make_unique<engine::Engine>(std::move(cfg));
  scenes::setStoredLevel(*engine_, kPlayLevel);
  game.install(*engine_);
  engine_->setPhysicsStepListener([this] { builder_.snapshot(engine_->scene()); });
  engine_->start(scenes::kBootScene);
}

void GamePlay::prepareFrame() {
  const auto at = static_cast<size_t>(frames_);
  // frames_ counts finished frames, so it is also the script index of the next one; calling this
  // twice without runFrame between them records two inputs for one frame.
  if (script_ && at < script_->size()) {
    input_ = (*script_)[at];
    return;
  }
  input_ = bot_.next(*engine_, kPlayWidth, kPlayHeight);
  input_.screenWidth = kPlayWidth;
  input_.screenHeight = kPlayHeight;
  // Stored after the screen size is set, so a replayed input carries it too.
  if (script_) script_->push_back(input_);
}

void GamePlay::runFrame() {
  alpha_ = engine_->runFrame(input_, 1.0 / 60.0);
  built_ = builder_.build(*engine_, alpha_, kPlayWidth, kPlayHeight, scene_);
  ++frames_;
}

// Does nothing when the play is already at or past the frame, so windows must be listed in
// ascending order.
void GamePlay::playTo(long long frame) {
  while (frames_ < frame) {
    prepareFrame();
    runFrame();
  }
}

void GamePlay::rebuild() {
  built_ = builder_.build(*engine_, alpha_, kPlayWidth, kPlayHeight, scene_);
}

size_t GamePlay::crowd() const {
  return scenes::GameProbe(*engine_).crowdSize();
}

std::vector<WindowTimes> timeWindows(const scenes::Game& game,
                                     std::vector<engine::InputFrame>& script, double (*now)()) {
  const FrameWindow& last = kWindows[std::size(kWindows) - 1];
  // The recording play runs to frame 1530 + 1200 = 2730, so the timed play finds all its inputs in
  // the script and the bot never runs inside the clock. A script that is not empty is taken as
  // complete.
  if (script.empty()) GamePlay(game, &script).playTo(last.first + last.count);
  GamePlay play(game, &script);
  std::vector<WindowTimes> out;
  for (const FrameWindow& w : kWindows) {
    play.playTo(w.first);
    if (play.crowd() != w.crowd) return {};
    WindowTimes& times = out.emplace_back();
    // perSample must divide count, or the last sample runs past the window: 240 / 30 gives 8
    // samples, 1200 / 60 gives 20.
    for (long long done = 0; done < w.count; done += w.perSample) {
      // Inside the clock the script's input is only copied into the frame's (no allocation
      // once its lists have grown): tens of nanoseconds against tens of microseconds.
      const double start = now();
      for (long long i = 0; i < w.perSample; ++i) {
        play.prepareFrame();
        play.runFrame();
      }
      times.frame.push_back((now() - start) / static_cast<double>(w.perSample));
    }
    if (play.crowd() != w.crowd) return {};
    // Rebuilding leaves frames_ alone, so the next window still starts on its own frame.
    for (long long done = 0; done < w.count; done += w.perSample) {
      const double start = now();
      for (long long i = 0; i < w.perSample; ++i) play.rebuild();
      times.building.push_back((now() - start) / static_cast<double>(w.perSample));
    }
  }
  return out;
}

}  // namespace crowdhop::bench
