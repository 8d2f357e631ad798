// The engine's audio commands on a sound device.
#include "frontend/core/audio_player.hpp"

#include <unordered_set>

#include "engine/audio.hpp"

namespace crowdhop::frontend {

int AudioPlayer::voiceOf(const engine::SoundEmitter* emitter) const {
  auto it = voices_.find(emitter);
  return it == voices_.end() ? -1 : it->second;
}

int AudioPlayer::startVoice(const engine::SoundEmitter& emitter, const engine::AudioClip& clip,
                            VoiceDevice& device) {
  const int old = voiceOf(&emitter);
  int voice = device.play(old, clip, emitter.loop, emitter.volume());
  if (voice < 0 && old < 0) {
    // Every voice has an owner: take one whose sound has ended.
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
      if (!device.ended(it->second)) continue;
      const int freed = it->second;
      voices_.erase(it);
      voice = device.play(freed, clip, emitter.loop, emitter.volume());
      break;
    }
  }
  if (voice < 0) {
    voices_.erase(&emitter);
    return -1;
  }
  voices_[&emitter] = voice;
  return voice;
}

void AudioPlayer::update(engine::Audio& audio, VoiceDevice& device, bool canPlay) {
  const std::vector<engine::AudioCommand> commands = audio.takeCommands();
  const std::unordered_set<const engine::SoundEmitter*> live(audio.emitters().begin(),
                                                             audio.emitters().end());
  // Emitters that are gone (their scene was replaced) end their sound.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!live.count(it->first)) {
      device.stop(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  if (!mutedSent_ || audio.muted() != muted_) {
    muted_ = audio.muted();
    mutedSent_ = true;
    device.setMuted(muted_);
  }
  if (!canPlay) return;

  std::unordered_map<const engine::AudioClip*, int> starts;
  for (const engine::AudioCommand& c : commands) {
    using Kind = engine::AudioCommand::Kind;
    if (c.kind == Kind::Stop) {
      if (auto it = voices_.find(c.emitter); it != voices_.end()) {
        device.stop(it->second);
        voices_.erase(it);
      }
      continue;
    }
    if (!c.clip) continue;
    if (c.kind == Kind::Play) {
      if (c.emitter && live.count(c.emitter)) startVoice(*c.emitter, *c.clip, device);
    } else {
      // A one-shot nobody can hear is not started; an emitter's clip still plays while muted,
      // at no volume, so the music is where it should be when the sound comes back on.
      if (muted_) continue;
      if (++starts[c.clip] > kMaxStartsPerClipPerFrame) continue;
      device.playOnce(*c.clip, c.volume);
    }
  }

  // A voice whose emitter no longer plays is let go: the emitter was stopped, its clip ran out,
  // or it is a new emitter in the place of a replaced one (a scene load can reuse the address),
  // which must not inherit the old one's sound. The others follow their emitter's volume.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->first->isPlaying()) {
      device.stop(it->second);
      it = voices_.erase(it);
    } else {
      device.setVolume(it->second, it->first->volume());
      ++it;
    }
  }
}

std::vector<std::pair<std::string, Pcm>> synthesizedClips(int sampleRate) {
  const std::pair<const char*, SynthClip> effects[] = {{"bounce", SynthClip::Bounce},
                                                       {"multiply", SynthClip::Multiply},
                                                       {"subtract", SynthClip::Subtract},
                                                       {"victory", SynthClip::Victory},
                                                       {"gameover", SynthClip::GameOver}};
  std::vector<std::pair<std::string, Pcm>> out;
  for (const auto& [name, clip] : effects) out.emplace_back(name, makeClip(clip, sampleRate));
  out.emplace_back("music", makeMusicLoop(sampleRate));
  return out;
}

}  // namespace crowdhop::frontend
