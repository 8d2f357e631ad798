// SoundToggle: the engine's mute as the player's switch.
#include "flow/sound_toggle.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

bool SoundToggle::isOn() const {
  return !engine().audio().muted();
}

void SoundToggle::apply(bool on) {
  engine().audio().setMuted(!on);
  // A note with the state: the bold font has no loudspeaker, but it has the note.
  if (label) label->text = on ? "\xE2\x99\xAA ON" : "\xE2\x99\xAA OFF";
}

}  // namespace crowdhop
