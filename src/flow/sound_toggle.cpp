// SoundToggle: the sound switch and its stored value.
#include "flow/sound_toggle.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void SoundToggle::onCreate() {
  apply(engine().settings().getInt(kSoundKey, 1) != 0);
}

void SoundToggle::Toggle() {
  const bool on = engine().audio().muted();
  engine().settings().setInt(kSoundKey, on ? 1 : 0);
  apply(on);
}

void SoundToggle::apply(bool on) {
  engine().audio().setMuted(!on);
  // A note with the state: the bold font has no loudspeaker, but it has the note.
  if (label) label->text = on ? "\xE2\x99\xAA ON" : "\xE2\x99\xAA OFF";
}

}  // namespace crowdhop
