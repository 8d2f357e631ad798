// SoundToggle: the sound on/off button of the game screen. The player's choice is kept in the
// settings store under "sound" (1 on, 0 off; on when never set) and applied as the engine's mute,
// so nothing in the game itself changes with it.
#pragma once

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class SoundToggle : public engine::Component {
 public:
  static constexpr const char* kSoundKey = "sound";

  engine::TextLabel* label = nullptr;

  void onCreate() override;
  // The button's click handler: switches the sound and stores the choice.
  void Toggle();

 private:
  void apply(bool on);
};

}  // namespace crowdhop
