// VibrationToggle: the vibration switch beside the sound button, kept under "vibration" and
// applied as the engine's haptics switch.
#pragma once

#include "flow/player_switch.hpp"

namespace crowdhop {

class VibrationToggle final : public PlayerSwitch {
 public:
  static constexpr const char* kVibrationKey = "vibration";

 private:
  const char* key() const override { return kVibrationKey; }
  bool isOn() const override;
  void apply(bool on) override;
};

}  // namespace crowdhop
