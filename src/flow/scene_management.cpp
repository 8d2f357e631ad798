// SceneManagement: the flow of one level attempt.
#include "flow/scene_management.hpp"

#include <string>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

constexpr float kPlayTimeScale = 1.05f;  // play runs a little faster than real time
constexpr float kVictoryDelay = 0.25f;
constexpr float kGameOverDelay = 0.5f;
constexpr size_t kVictoryClip = 0;
constexpr size_t kGameOverClip = 1;

void show(engine::SceneObject* o, bool visible) {
  if (o) o->setActive(visible);
}

// The crowd list is installed by the crowd holder's first-frame step; before that there is no
// list, which holds no ball.
int64_t crowdCount() {
  const ObjectList& crowd = BallListState::staticBallList;
  return crowd ? static_cast<int64_t>(crowd->size()) : 0;
}

}  // namespace

void SceneManagement::onCreate() {
  playOnceBGM = true;
  isUserCompleteLevel = false;
  if (gameLevelText) gameLevelText->text = "LEVEL " + intText(KeepVariables::level);
  totalScore = 0;
  // Every attempt waits, paused, for the first press.
  engine().time().setTimeScale(0.0f);
}

void SceneManagement::onFirstFrame() {
  // The tutorial belongs to the very first attempt of a run, and only to the first level.
  if (!KeepVariables::justOnce || KeepVariables::level >= 2) show(tutorialUI, false);
  show(confettiVFX, false);
  audioSource = object().getComponent<engine::SoundEmitter>();
  audioPlay = true;
  currentSceneIndex = engine().scenes().activeSceneIndex();
  toogleGameOverCanvas = false;
  toogleVictoryCanvas = false;
  show(victoryCanvas, false);
  show(gameOverCanvas, false);
  if (toogleOffUI) {
    show(gameCanvas, false);
    show(victoryCanvas, false);
    show(gameOverCanvas, false);
  }
  const std::string levelText = intText(KeepVariables::level);
  engine().log().line("Start Level Log " + levelText);
  engine().analytics().gameStarted(levelText);
}

void SceneManagement::onFrame() {
  if (scoreText) scoreText->text = intText(totalScore);

  const int64_t crowd = crowdCount();
  if (crowd == 0) {
    CameraMoveState::stopFollow = true;
    toogleGameOverCanvas = true;
    toogleVictoryCanvas = false;
  }

  if (engine().input().primaryPressed()) {
    if (playOnceBGM) {
      BGMState::playAudio = true;
      playOnceBGM = false;
    }
    engine().time().setTimeScale(kPlayTimeScale);
    BounceMovementState::canMove = true;
    show(tutorialUI, false);
  }

  if (static_cast<int64_t>(totalScore) >= crowd && !toogleGameOverCanvas)
    toogleVictoryCanvas = true;
}

void SceneManagement::onPhysicsStep() {
  if (toogleVictoryCanvas && !toogleGameOverCanvas) {
    isUserCompleteLevel = true;
    if (cekOnce) {
      sendFinishLog();
      cekOnce = false;
    }
    startRoutine(DelayVictoryCanvas());
  }
  if (toogleGameOverCanvas) {
    if (cekOnce) {
      sendFinishLog();
      cekOnce = false;
    }
    startRoutine(DelayGameOverCanvas());
  }
}

bool SceneManagement::takeResultPress() {
  if (resultPressTaken_) return false;
  resultPressTaken_ = true;
  return true;
}

void SceneManagement::Retry() {
  if (!takeResultPress()) return;
  KeepVariables::keepPlatform = false;
  engine().scenes().loadScene(currentSceneIndex);
}

void SceneManagement::NextLevel() {
  if (!takeResultPress()) return;
  KeepVariables::keepPlatform = false;
  // The progress object is the store's only writer. A game scene started without the boot scene
  // (a tool's or a test's world) has none, and stores nothing.
  if (KeepVariables::instance) KeepVariables::instance->Save();
  // The load waits for the end of the frame, so the new attempt already sees the raised level.
  engine().scenes().loadScene(currentSceneIndex);
  KeepVariables::level = levelAfter(KeepVariables::level);
}

void SceneManagement::sendFinishLog() {
  engine().log().line("log finish " + boolText(isUserCompleteLevel));
  engine().analytics().gameFinished(isUserCompleteLevel, static_cast<float>(totalScore),
                                    intText(KeepVariables::level));
}

void SceneManagement::playResultSound(size_t clip) {
  if (!audioPlay) return;
  if (audioSource && clip < audioClips.size() && audioClips[clip])
    audioSource->playOneShot(*audioClips[clip], audioClipsVolume);
  audioPlay = false;
}

engine::Routine SceneManagement::DelayVictoryCanvas() {
  KeepVariables::justOnce = false;
  co_await engine::waitSeconds(kVictoryDelay);
  show(confettiVFX, true);
  playResultSound(kVictoryClip);
  if (!toogleOffUI) {
    if (gameLevelText) gameLevelText->object().setActive(false);
    show(victoryCanvas, true);
  }
}

engine::Routine SceneManagement::DelayGameOverCanvas() {
  KeepVariables::justOnce = false;
  co_await engine::waitSeconds(kGameOverDelay);
  playResultSound(kGameOverClip);
  if (toogleOffUI) {
    CameraMoveState::stopFollow = true;
    startRoutine(DelayGameOverRetry());
  } else {
    engine().time().setTimeScale(0.0f);
    if (gameLevelText) gameLevelText->object().setActive(false);
    show(gameOverCanvas, true);
  }
}

engine::Routine SceneManagement::DelayGameOverRetry() {
  co_await engine::waitSeconds(delayDuration);
  engine().scenes().loadScene(currentSceneIndex);
}

}  // namespace crowdhop
