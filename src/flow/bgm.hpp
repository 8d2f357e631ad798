// BGM: the background music of the game scene. Silent until the first press of an attempt, held
// at a fixed volume during play, faded out in real time once the level is won or lost.
#pragma once

#include "engine/audio.hpp"
#include "engine/component.hpp"

namespace crowdhop {

class BGM : public engine::Component {
 public:
  static inline bool playAudio = false;

  float audioVolume = 1.0f;                     // scene data, 0 to 1
  engine::SoundEmitter* audioSource = nullptr;  // the emitter on the same object

  static void constructClass();

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace crowdhop
