// VibrationToggle: the vibration switch and its stored value.
#include "flow/vibration_toggle.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void VibrationToggle::onCreate() {
  apply(engine().settings().getInt(kVibrationKey, 1) != 0);
}

void VibrationToggle::Toggle() {
  const bool on = !engine().haptics().enabled();
  engine().settings().setInt(kVibrationKey, on ? 1 : 0);
  apply(on);
}

void VibrationToggle::apply(bool on) {
  engine().haptics().setEnabled(on);
  // The button draws a buzzing phone beside the state.
  if (label) label->text = on ? "ON" : "OFF";
}

}  // namespace crowdhop
