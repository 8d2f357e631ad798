// Plays the engine's audio commands through Web Audio: the synthesized clips become audio
// buffers, an emitter's clip plays on a source through a gain that follows the emitter's volume
// every frame (so the music fades), and one-shots play on sources of their own. Browsers refuse
// sound before a gesture: the page creates the audio context on the first touch or click, and
// until then (or when the browser blocks sound for good) every command is dropped silently.
// Everything plays through one master gain, which the engine's mute sets to 0.
#pragma once

#include "frontend/core/audio_player.hpp"

namespace crowdhop::engine {
class Audio;
class SoundEmitter;
}  // namespace crowdhop::engine

namespace crowdhop::web {

// The voices are the page's own numbers; the page never runs out of them.
class WebAudio final : private frontend::VoiceDevice {
 public:
  // Synthesizes the clips and hands them to the page; commands before it are dropped.
  void open();
  bool isOpen() const { return open_; }
  // After each frame: plays the frame's commands, then sets every playing emitter's volume; the
  // engine's mute silences everything.
  void update(engine::Audio& audio);
  // Holds every sound where it is (the page is hidden or lost focus) or lets them go on.
  void setPaused(bool paused);

 private:
  int play(int voice, const engine::AudioClip& clip, bool loop, float volume) override;
  void playOnce(const engine::AudioClip& clip, float volume) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool ended(int) const override { return false; }
  void setMuted(bool muted) override;

  frontend::AudioPlayer player_;
  int nextVoice_ = 1;
  bool open_ = false;
};

}  // namespace crowdhop::web
