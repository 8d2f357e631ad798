// SceneManagement: the level flow controller. It shows the level, holds game time at zero until
// the first press, decides victory and game over, reports the attempt to the analytics kit,
// shows the result screens after a short delay, and reloads the game scene on retry or next level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/routine.hpp"
#include "engine/visuals.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide fields (the result flags, the score) are in SceneManagementState.
class SceneManagement : public SceneManagementState {
 public:
  // Scene data.
  engine::SceneObject* gameCanvas = nullptr;
  engine::SceneObject* gameOverCanvas = nullptr;
  engine::SceneObject* victoryCanvas = nullptr;
  engine::TextLabel* completeText = nullptr;
  engine::SceneObject* retryButton = nullptr;
  engine::SceneObject* nextLevelButton = nullptr;
  engine::TextLabel* gameLevelText = nullptr;
  engine::TextLabel* scoreText = nullptr;
  bool toogleOffUI = false;
  engine::SceneObject* confettiVFX = nullptr;
  engine::SceneObject* tutorialUI = nullptr;
  // Set by the steps.
  bool isUserCompleteLevel = false;
  int32_t currentSceneIndex = 0;
  const void* scene = nullptr;                       // a scene handle no step uses
  std::vector<const engine::AudioClip*> audioClips;  // 0 victory, 1 game over
  engine::SoundEmitter* audioSource = nullptr;
  bool audioPlay = false;
  float audioClipsVolume = 0.0f;  // scene data, 0 to 1
  float delayDuration = 0.0f;     // scene data, seconds
  bool playOnceBGM = false;
  bool cekOnce = true;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

  // Button handlers of the result screens. Only the first press of an attempt acts: two fingers
  // on Next Level, or Retry and Next Level in one frame, must not skip a level.
  void Retry();
  void NextLevel();

 private:
  void sendFinishLog();
  // Whether this is the attempt's first result-screen press (and from now on, none is).
  bool takeResultPress();
  // Plays result sound `clip` once per attempt; a missing clip or emitter stays silent.
  void playResultSound(size_t clip);
  engine::Routine DelayVictoryCanvas();
  engine::Routine DelayGameOverCanvas();
  engine::Routine DelayGameOverRetry();

  bool resultPressTaken_ = false;
};

// A component with no fields and no behaviour, present in the game scene.
class SaveLoadGame : public engine::Component {
 public:
  void onFirstFrame() override {}
  void onFrame() override {}
};

}  // namespace crowdhop
