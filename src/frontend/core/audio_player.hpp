// Plays the engine's audio commands on a frontend's sound device, the same way in every
// frontend: each sound emitter that plays has one voice (its clip from the start, looping when
// the emitter loops, at the emitter's volume, which is followed every frame so the music fades);
// a one-shot plays on a voice of its own; an emitter that is gone (its scene was replaced) or no
// longer plays lets its voice go; the engine's mute is the master volume, and a one-shot nobody
// can hear is not started. The device only starts, stops and turns voices.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/core/synth.hpp"

namespace crowdhop::engine {
class Audio;
class SoundEmitter;
struct AudioClip;
}  // namespace crowdhop::engine

namespace crowdhop::frontend {

// What a sound device does for the player. Voices are the device's own numbers.
class VoiceDevice {
 public:
  virtual ~VoiceDevice() = default;
  // Starts `clip` from its beginning on a voice for an emitter, in place of what `voice` played
  // (-1: a new voice); returns the voice it plays on, or -1 when none is free.
  virtual int play(int voice, const engine::AudioClip& clip, bool loop, float volume) = 0;
  // Starts `clip` once on a voice of its own; a device with no voice free drops it.
  virtual void playOnce(const engine::AudioClip& clip, float volume) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  // Whether the voice's sound has ended (a clip that does not loop ran out).
  virtual bool ended(int voice) const = 0;
  virtual void setMuted(bool muted) = 0;
};

class AudioPlayer {
 public:
  // More starts of one clip in a single frame only add loudness (a crowd landing at once).
  static constexpr int kMaxStartsPerClipPerFrame = 4;

  // After each frame: takes the frame's commands and plays them on `device`, then lets go of
  // the voices of emitters that are gone or stopped and sets every other voice's volume. A
  // device that cannot play yet (no audio device, no gesture in a browser) drops the commands.
  void update(engine::Audio& audio, VoiceDevice& device, bool canPlay = true);
  // The voice an emitter plays on, or -1.
  int voiceOf(const engine::SoundEmitter* emitter) const;
  // Forgets every voice and the mute sent (the device was closed).
  void clear() {
    voices_.clear();
    mutedSent_ = false;
  }

 private:
  int startVoice(const engine::SoundEmitter& emitter, const engine::AudioClip& clip,
                 VoiceDevice& device);

  std::unordered_map<const engine::SoundEmitter*, int> voices_;
  bool muted_ = false;
  bool mutedSent_ = false;
};

// Every clip the game's sounds name, synthesized at `sampleRate`: the effects and the music.
std::vector<std::pair<std::string, Pcm>> synthesizedClips(int sampleRate);

}  // namespace crowdhop::frontend
