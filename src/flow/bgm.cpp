// BGM: the background music.
#include "flow/bgm.hpp"

#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

constexpr float kFadePerSecond = 0.4f;  // of full volume, per second of real time

}  // namespace

void BGM::onCreate() {
  audioSource = object().getComponent<engine::SoundEmitter>();
}

void BGM::onFirstFrame() {
  playAudio = false;
  if (!audioSource) audioSource = object().getComponent<engine::SoundEmitter>();
  // Music set to play on load stays silent until the attempt's first press.
  if (audioSource) audioSource->stop();
}

void BGM::onFrame() {
  if (playAudio) {
    if (audioSource) audioSource->play();
    playAudio = false;
  }
  if (!audioSource) return;
  if (!SceneManagementState::toogleVictoryCanvas && !SceneManagementState::toogleGameOverCanvas) {
    audioSource->setVolume(audioVolume);
  } else if (audioSource->volume() > 0.0f) {
    // Real time, so the fade goes on behind the paused game-over screen. The last step may land
    // a little below 0; the emitter keeps that value and the frontend plays it as silence.
    audioSource->setVolume(audioSource->volume() -
                           kFadePerSecond * engine().time().unscaledDeltaTime());
  }
}

}  // namespace crowdhop
