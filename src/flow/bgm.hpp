// BGM: the background music of the game scene. Silent until the first press of an attempt, held
// at a fixed volume during play, faded out in real time once the level is won or lost.
#pragma once

#include "engine/audio.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {

// Its class-wide request `playAudio` is in BGMState.
class BGM : public BGMState {
 public:
  float audioVolume = 0.0f;                     // scene data, 0 to 1
  engine::SoundEmitter* audioSource = nullptr;  // the emitter on the same object

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace crowdhop
