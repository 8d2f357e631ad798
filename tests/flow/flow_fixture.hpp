// A small game scene for the level flow, the progress object and the music: a controller with its
// screens, labels, tutorial and confetti; a crowd holder with a few plain ball objects; a music
// object; and, when asked for, a boot scene with the progress object. Every attempt's objects are
// looked up again after each load, so tests always talk to the live attempt.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crowd/ball_list.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "flow/bgm.hpp"
#include "flow/keep_variables.hpp"
#include "flow/scene_management.hpp"
#include "support/files.hpp"
#include "support/game_config.hpp"

namespace crowdhop::flow_test {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kBootIndex = 0;
constexpr int kGameIndex = 1;

using testing::TempDir;

struct SceneOptions {
  int balls = 3;
  bool withCrowd = true;  // a crowd holder installs the crowd list
  bool toogleOffUI = false;
  float delayDuration = 1.0f;
  float audioVolume = 0.8f;
  float audioClipsVolume = 0.7f;
  int clipCount = 2;            // result sounds handed to the controller
  bool sceneReferences = true;  // screens, labels, tutorial and confetti wired to the controller
  int bootCopies = 1;           // progress objects in the boot scene
};

// The live attempt's objects.
struct Attempt {
  SceneManagement* ctrl = nullptr;
  engine::SoundEmitter* ctrlEmitter = nullptr;
  BGM* bgm = nullptr;
  engine::SoundEmitter* music = nullptr;
  BallList* crowd = nullptr;
  engine::SceneObject* gameCanvas = nullptr;
  engine::SceneObject* victoryCanvas = nullptr;
  engine::SceneObject* gameOverCanvas = nullptr;
  engine::SceneObject* tutorial = nullptr;
  engine::SceneObject* confetti = nullptr;
  engine::TextLabel* levelText = nullptr;
  engine::TextLabel* scoreText = nullptr;
};

class FlowFixture : public ::testing::Test {
 protected:
  // Builds a fresh engine (on `dataDir`, in memory when empty) with both scenes registered.
  void makeEngine(const std::string& dataDir = "") {
    engine_.reset();
    builds_ = 0;
    engine::EngineConfig cfg = testing::gameConfig();
    cfg.dataDir = dataDir;
    auto analytics = std::make_unique<engine::RecordingAnalytics>();
    analytics_ = analytics.get();
    cfg.analytics = std::move(analytics);
    engine_ = std::make_unique<engine::Engine>(std::move(cfg));
    engine_->log().capture(true);
    engine_->scenes().addScene(kBootIndex, "Boot", [this](engine::Scene& s) { buildBoot(s); });
    engine_->scenes().addScene(kGameIndex, "Game", [this](engine::Scene& s) { buildGame(s); });
  }

  // Straight into the game scene, without the progress object.
  void startGame(const std::string& dataDir = "") {
    makeEngine(dataDir);
    engine_->start(kGameIndex);
  }

  // The way the app starts: the boot scene, whose progress object loads the game scene.
  void startApp(const std::string& dataDir = "") {
    makeEngine(dataDir);
    engine_->start(kBootIndex);
    frame();  // the progress object's first-frame step asks for the game scene
  }

  engine::Engine& eng() { return *engine_; }

  void frame(bool press = false, double seconds = kFrame) {
    engine::InputFrame in;
    in.mouseButtonPressed = press;
    engine_->runFrame(in, seconds);
  }
  void press() { frame(true); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames of real time, stopping early after a scene load.
  void runSeconds(double seconds) {
    const long long loads = engine_->scenes().loadCount();
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) {
      frame();
      if (engine_->scenes().loadCount() != loads) return;
    }
  }

  // Ends the attempt the way the finish platform does: enough counted balls for the crowd.
  void win() { SceneManagement::totalScore = static_cast<int32_t>(crowdSize()); }
  // Ends the attempt the way the leader's fall does.
  void fall() {
    SceneManagement::toogleGameOverCanvas = true;
    SceneManagement::toogleVictoryCanvas = false;
  }
  size_t crowdSize() const {
    return BallList::staticBallList ? BallList::staticBallList->size() : 0;
  }

  long long countLines(const std::string& text) const {
    const auto& l = engine_->log().lines();
    return std::count(l.begin(), l.end(), text);
  }
  std::vector<engine::RecordingAnalytics::Event> events(const std::string& name) const {
    std::vector<engine::RecordingAnalytics::Event> out;
    for (const auto& e : analytics_->events)
      if (e.name == name) out.push_back(e);
    return out;
  }
  // Audio commands of one emitter and kind recorded so far.
  long long countAudio(const engine::SoundEmitter* e, engine::AudioCommand::Kind kind,
                       const engine::AudioClip* clip = nullptr) const {
    long long n = 0;
    for (const auto& c : engine_->audio().pending())
      if (c.emitter == e && c.kind == kind && (!clip || c.clip == clip)) ++n;
    return n;
  }

  SceneOptions opt;
  std::function<void(engine::Scene&)> bootExtras;  // more objects for the boot scene
  Attempt at;
  engine::AudioClip victoryClip{"victory", 1.6f};
  engine::AudioClip gameOverClip{"gameover", 1.4f};
  engine::AudioClip musicClip{"music", 15.0f};
  engine::RecordingAnalytics* analytics_ = nullptr;
  int builds_ = 0;                          // game scene builds
  int reloads_ = 0;                         // scene loads seen by frame()
  std::unique_ptr<engine::Engine> engine_;  // last: goes before the clips it refers to

 private:
  void buildBoot(engine::Scene& s) {
    for (int i = 0; i < opt.bootCopies; ++i)
      s.create("KeepVariables" + std::to_string(i)).addComponent<KeepVariables>();
    if (bootExtras) bootExtras(s);
  }

  void buildGame(engine::Scene& s) {
    ++builds_;
    at = {};
    at.gameCanvas = &s.create("GameCanvas");
    at.levelText = &s.create("LevelText", at.gameCanvas).addComponent<engine::TextLabel>();
    at.scoreText = &s.create("ScoreText", at.gameCanvas).addComponent<engine::TextLabel>();
    at.victoryCanvas = &s.create("VictoryCanvas");
    at.gameOverCanvas = &s.create("GameOverCanvas");
    at.tutorial = &s.create("TutorialUI");
    at.confetti = &s.create("Confetti");
    auto& fx = at.confetti->addComponent<engine::ParticleEffect>();
    fx.playOnCreate = true;

    engine::SceneObject& ctrlObj = s.create("SceneManagement");
    at.ctrlEmitter = &ctrlObj.addComponent<engine::SoundEmitter>();
    at.ctrl = &ctrlObj.addComponent<SceneManagement>();
    ctrlObj.addComponent<SaveLoadGame>();
    SceneManagement& c = *at.ctrl;
    if (opt.sceneReferences) {
      c.gameCanvas = at.gameCanvas;
      c.gameOverCanvas = at.gameOverCanvas;
      c.victoryCanvas = at.victoryCanvas;
      c.gameLevelText = at.levelText;
      c.scoreText = at.scoreText;
      c.confettiVFX = at.confetti;
      c.tutorialUI = at.tutorial;
    }
    c.toogleOffUI = opt.toogleOffUI;
    c.delayDuration = opt.delayDuration;
    c.audioClipsVolume = opt.audioClipsVolume;
    const engine::AudioClip* clips[] = {&victoryClip, &gameOverClip};
    for (int i = 0; i < opt.clipCount && i < 2; ++i) c.audioClips.push_back(clips[i]);

    if (opt.withCrowd) {
      engine::SceneObject& crowdObj = s.create("Crowd");
      at.crowd = &crowdObj.addComponent<BallList>();
      for (int i = 0; i < opt.balls; ++i)
        at.crowd->ballList->push_back(&s.create("Ball" + std::to_string(i)));
    }

    engine::SceneObject& musicObj = s.create("BGM");
    at.music = &musicObj.addComponent<engine::SoundEmitter>();
    at.music->clip = &musicClip;
    at.music->loop = true;
    at.music->playOnLoad = true;
    at.bgm = &musicObj.addComponent<BGM>();
    at.bgm->audioVolume = opt.audioVolume;
  }
};

}  // namespace crowdhop::flow_test
