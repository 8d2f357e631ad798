// SDL_mixer playback of the engine's audio commands.
#include "frontend/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio.hpp"
#include "frontend/core/audio_player.hpp"
#include "frontend/core/synth.hpp"

namespace crowdhop::sdl {
namespace {

// Sound libraries print their own attempts (ALSA lists every card it cannot find) straight to
// standard error while the device opens; the game says what matters in one line of its own.
class QuietStderr {
 public:
  QuietStderr() {
    // Text already buffered goes to the real standard error before the descriptor changes.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirect only when the original was saved, since otherwise the destructor could not bring it
    // back.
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
  // A copy would restore and close the same saved descriptor a second time.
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
  // Lives until open() returns, so failures are reported through `why` rather than printed here.
  const QuietStderr quiet;
  // The subsystem may already be running; initedSubsystem_ records whether this object started it,
  // so that only then does it shut it down.
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    initedSubsystem_ = true;
  }
  if (Mix_OpenAudio(frontend::kSynthSampleRate, AUDIO_S16SYS, frontend::kSynthChannels, 1024) !=
      0) {
    why = std::string("no audio device (") + Mix_GetError() + ")";
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSubsystem_ = false;
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // Synthesise at the device's rate so the mixer has nothing to resample.
  rate_ = std::clamp(freq, frontend::kMinSampleRate, frontend::kMaxSampleRate);
  Mix_AllocateChannels(kChannels);
  // Channels below kEmitterChannels are handed out by play() as voices; the rest serve playOnce().
  Mix_ReserveChannels(kEmitterChannels);

  for (const auto& [name, pcm] : frontend::synthesizedClips(rate_)) {
    const std::vector<std::uint8_t> wav = frontend::encodeWav(pcm);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // The chunk gets its own converted copy of the samples, so the WAV image can go.
    if (Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1)) clips_[name] = c;
  }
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

// The chunks are freed after playback halts and before the mixer closes. A failed open() has
// already undone its own work, so returning early leaves nothing behind.
void SdlAudio::close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
  clips_.clear();
  player_.clear();
  owned_.assign(kEmitterChannels, false);
  Mix_CloseAudio();
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedSubsystem_ = false;
  open_ = false;
}

Mix_Chunk* SdlAudio::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

int SdlAudio::freeOneShotChannel() const {
  for (int ch = kEmitterChannels; ch < kChannels; ++ch)
    if (!Mix_Playing(ch)) return ch;
  return -1;
}

// A negative `voice` asks for a channel, and the result is the voice to pass in next time. An
// unknown clip returns `voice` unchanged; -1 comes back when every emitter channel is owned.
// Ownership outlasts the sound: only stop() or close() gives the channel up.
int SdlAudio::play(int voice, const engine::AudioClip& c, bool loop, float volume) {
  Mix_Chunk* chunk = clip(c.name);
  if (!chunk) return voice;
  if (voice < 0) {
    for (int ch = 0; ch < kEmitterChannels && voice < 0; ++ch)
      if (!owned_[static_cast<size_t>(ch)]) voice = ch;
    if (voice < 0) return -1;
    owned_[static_cast<size_t>(voice)] = true;
  }
  // Halting first keeps the old sound from being heard at the new volume.
  Mix_HaltChannel(voice);
  Mix_Volume(voice, mixerVolume(volume));
  Mix_PlayChannel(voice, chunk, loop ? -1 : 0);
  return voice;
}

void SdlAudio::playOnce(const engine::AudioClip& c, float volume) {
  Mix_Chunk* chunk = clip(c.name);
  const int ch = chunk ? freeOneShotChannel() : -1;
  if (ch < 0) return;  // every channel busy: this one-shot is dropped
  Mix_Volume(ch, mixerVolume(volume));
  Mix_PlayChannel(ch, chunk, 0);
}

// `voice` must be a channel that play() gave out: the mixer reads -1 as all channels, and the
// value also indexes owned_.
void SdlAudio::stop(int voice) {
  Mix_HaltChannel(voice);
  owned_[static_cast<size_t>(voice)] = false;
}

void SdlAudio::setVolume(int voice, float volume) {
  Mix_Volume(voice, mixerVolume(volume));
}

// A paused channel still counts as playing, so setPaused() does not make a voice look ended.
bool SdlAudio::ended(int voice) const {
  return !Mix_Playing(voice);
}

// The master volume leaves each channel's own volume alone, so unmuting restores the mix.
void SdlAudio::setMuted(bool muted) {
  if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void SdlAudio::update(engine::Audio& audio) {
  player_.update(audio, *this, open_);
}

}  // namespace crowdhop::sdl
