// Plays the engine's vibration requests through the browser's vibration call (navigator.vibrate),
// where the browser has one and the player's vibration switch is on. A browser refuses it before
// the first touch and some have none: then nothing happens, silently.
#pragma once

namespace crowdhop::engine {
class Haptics;
}

namespace crowdhop::web {

// After each frame: takes the frame's requests; the latest is played, as each call to the
// browser replaces the one before.
void playVibrations(engine::Haptics& haptics);

}  // namespace crowdhop::web
