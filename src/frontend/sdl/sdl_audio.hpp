// Plays the engine's audio commands through SDL_mixer: clips synthesised at start-up by name,
// one channel per sound emitter that plays (looping when the emitter loops), one-shots on any
// free channel, and emitter volumes refreshed every frame. Without an audio device it is silent.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/core/audio_player.hpp"

struct Mix_Chunk;

namespace crowdhop::engine {
class Audio;
class SoundEmitter;
}  // namespace crowdhop::engine

namespace crowdhop::sdl {

// The voices are mixer channels: the first ones for emitters, the rest for one-shots.
class SdlAudio final : private frontend::VoiceDevice {
 public:
  static constexpr int kChannels = 32;
  // Channels kept for emitters, so that a burst of one-shots never cuts the music.
  static constexpr int kEmitterChannels = 8;
  static constexpr int kMaxStartsPerClipPerFrame = frontend::AudioPlayer::kMaxStartsPerClipPerFrame;

  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio();

  // Opens the audio device and synthesises the clips. False (and silent from then on) without
  // a device; `why` says what failed.
  bool open(std::string& why);
  void close();
  // Silences every channel and pauses the device at once, without waiting for what the device
  // has queued; close() still follows.
  void stopNow();
  // Holds every channel where it is (the game lost focus) or lets them go on.
  void setPaused(bool paused);
  bool active() const { return open_; }

  // After each frame: plays the frame's commands, then sets every playing emitter's volume; the
  // engine's mute silences everything (the mixer's master volume).
  void update(engine::Audio& audio);

  // The channel an emitter plays on, or -1.
  int channelOf(const engine::SoundEmitter* emitter) const { return player_.voiceOf(emitter); }
  bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
  int sampleRate() const { return rate_; }

  // The engine's volume (any float; a fade may end slightly below 0) as a mixer volume 0..128.
  static int mixerVolume(float volume);

 private:
  Mix_Chunk* clip(const std::string& name) const;
  int freeOneShotChannel() const;
  // The voice device: mixer channels.
  int play(int voice, const engine::AudioClip& clip, bool loop, float volume) override;
  void playOnce(const engine::AudioClip& clip, float volume) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool ended(int voice) const override;
  void setMuted(bool muted) override;

  frontend::AudioPlayer player_;
  std::unordered_map<std::string, Mix_Chunk*> clips_;
  std::vector<bool> owned_ = std::vector<bool>(kEmitterChannels, false);  // emitter channels
  bool open_ = false;
  bool initedSubsystem_ = false;
  int rate_ = 0;
};

}  // namespace crowdhop::sdl
