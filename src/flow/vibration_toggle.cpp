// VibrationToggle: the engine's haptics as the player's switch.
#include "flow/vibration_toggle.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

bool VibrationToggle::isOn() const {
  return engine().haptics().enabled();
}

void VibrationToggle::apply(bool on) {
  engine().haptics().setEnabled(on);
  // The button draws a buzzing phone beside the state.
  if (label) label->text = on ? "ON" : "OFF";
}

}  // namespace crowdhop
