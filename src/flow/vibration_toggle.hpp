// VibrationToggle: the vibration on/off button of the game screen, beside the sound button. The
// player's choice is kept in the settings store under "vibration" (1 on, 0 off; on when never
// set) and applied as the engine's haptics switch, so nothing in the game itself changes with it.
#pragma once

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class VibrationToggle : public engine::Component {
 public:
  static constexpr const char* kVibrationKey = "vibration";

  engine::TextLabel* label = nullptr;

  void onCreate() override;
  // The button's click handler: switches vibration and stores the choice.
  void Toggle();

 private:
  void apply(bool on);
};

}  // namespace crowdhop
