// SoundToggle: the sound switch, kept under "sound" and applied as the engine's mute.
#pragma once

#include "flow/player_switch.hpp"

namespace crowdhop {

class SoundToggle final : public PlayerSwitch {
 public:
  static constexpr const char* kSoundKey = "sound";

 private:
  const char* key() const override { return kSoundKey; }
  bool isOn() const override;
  void apply(bool on) override;
};

}  // namespace crowdhop
