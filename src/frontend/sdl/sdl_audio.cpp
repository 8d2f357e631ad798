// SDL_mixer playback of the engine's audio commands.
#include "frontend/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "engine/audio.hpp"
#include "frontend/core/synth.hpp"

namespace crowdhop::sdl {
namespace {

// Sound libraries print their own attempts (ALSA lists every card it cannot find) straight to
// standard error while the device opens; the game says what matters in one line of its own.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    if (devNull >= 0) ::close(devNull);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlAudio::~SdlAudio() {
  close();
}

int SdlAudio::mixerVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // also NaN
  if (volume >= 1.0f) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(volume * static_cast<float>(MIX_MAX_VOLUME)));
}

bool SdlAudio::open(std::string& why) {
  if (open_) return true;
  const QuietStderr quiet;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    initedSubsystem_ = true;
  }
  if (Mix_OpenAudio(synth::kDefaultSampleRate, AUDIO_S16SYS, synth::kChannels, 1024) != 0) {
    why = std::string("no audio device (") + Mix_GetError() + ")";
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSubsystem_ = false;
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // Synthesise at the device's rate so the mixer has nothing to resample.
  rate_ = std::clamp(freq, synth::kMinSampleRate, synth::kMaxSampleRate);
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kEmitterChannels);

  const std::pair<const char*, synth::Clip> effects[] = {{"bounce", synth::Clip::Bounce},
                                                         {"multiply", synth::Clip::Multiply},
                                                         {"subtract", synth::Clip::Subtract},
                                                         {"victory", synth::Clip::Victory},
                                                         {"gameover", synth::Clip::GameOver}};
  auto load = [this](const char* name, const synth::Pcm& pcm) {
    const std::vector<std::uint8_t> wav = synth::encodeWav(pcm);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // The chunk gets its own converted copy of the samples, so the WAV image can go.
    if (Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1)) clips_[name] = c;
  };
  for (const auto& [name, clip] : effects) load(name, synth::makeClip(clip, rate_));
  load("music", synth::makeMusicLoop(rate_));
  open_ = true;
  return true;
}

void SdlAudio::stopNow() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_Pause(-1);
  SDL_PauseAudio(1);
}

void SdlAudio::setPaused(bool paused) {
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void SdlAudio::close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
  clips_.clear();
  channels_.clear();
  Mix_CloseAudio();
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedSubsystem_ = false;
  open_ = false;
}

Mix_Chunk* SdlAudio::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

int SdlAudio::channelOf(const engine::SoundEmitter* emitter) const {
  auto it = channels_.find(emitter);
  return it == channels_.end() ? -1 : it->second;
}

int SdlAudio::emitterChannel(const engine::SoundEmitter* emitter) {
  if (auto it = channels_.find(emitter); it != channels_.end()) return it->second;
  std::vector<bool> taken(kEmitterChannels, false);
  for (const auto& [e, ch] : channels_) taken[static_cast<size_t>(ch)] = true;
  for (int ch = 0; ch < kEmitterChannels; ++ch)
    if (!taken[static_cast<size_t>(ch)]) return channels_[emitter] = ch;
  // Every emitter channel has an owner: take one whose sound has ended.
  for (auto it = channels_.begin(); it != channels_.end(); ++it) {
    if (!Mix_Playing(it->second)) {
      const int ch = it->second;
      channels_.erase(it);
      return channels_[emitter] = ch;
    }
  }
  return -1;
}

int SdlAudio::freeOneShotChannel() const {
  for (int ch = kEmitterChannels; ch < kChannels; ++ch)
    if (!Mix_Playing(ch)) return ch;
  return -1;
}

void SdlAudio::update(engine::Audio& audio) {
  std::vector<engine::AudioCommand> commands = audio.takeCommands();
  if (!open_) return;
  Mix_MasterVolume(audio.muted() ? 0 : MIX_MAX_VOLUME);

  // Emitters that are gone (their scene was replaced) end their sound.
  const std::unordered_set<const engine::SoundEmitter*> live(audio.emitters().begin(),
                                                             audio.emitters().end());
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (!live.count(it->first)) {
      Mix_HaltChannel(it->second);
      it = channels_.erase(it);
    } else {
      ++it;
    }
  }

  std::unordered_map<const Mix_Chunk*, int> starts;
  for (const engine::AudioCommand& c : commands) {
    using Kind = engine::AudioCommand::Kind;
    if (c.kind == Kind::Stop) {
      if (int ch = channelOf(c.emitter); ch >= 0) Mix_HaltChannel(ch);
      continue;
    }
    Mix_Chunk* chunk = c.clip ? clip(c.clip->name) : nullptr;
    if (!chunk) continue;
    if (c.kind == Kind::Play) {
      if (!c.emitter || !live.count(c.emitter)) continue;
      const int ch = emitterChannel(c.emitter);
      if (ch < 0) continue;
      Mix_HaltChannel(ch);
      Mix_Volume(ch, mixerVolume(c.emitter->volume()));
      Mix_PlayChannel(ch, chunk, c.emitter->loop ? -1 : 0);
    } else {
      if (++starts[chunk] > kMaxStartsPerClipPerFrame) continue;
      const int ch = freeOneShotChannel();
      if (ch < 0) continue;  // every channel busy: this one-shot is dropped
      Mix_Volume(ch, mixerVolume(c.volume));
      Mix_PlayChannel(ch, chunk, 0);
    }
  }

  // A channel whose emitter no longer plays is let go: the emitter was stopped, its clip ran
  // out, or it is a new emitter in the place of a replaced one (a scene load can reuse the
  // address), which must not inherit the old one's sound.
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (!it->first->isPlaying()) {
      Mix_HaltChannel(it->second);
      it = channels_.erase(it);
    } else {
      Mix_Volume(it->second, mixerVolume(it->first->volume()));
      ++it;
    }
  }
}

}  // namespace crowdhop::sdl
