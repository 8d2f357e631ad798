// Web Audio through small JavaScript functions; the page side keeps the buffers and voices.
#include "run/web/web_audio.hpp"

#include <emscripten.h>

#include <algorithm>

#include "engine/audio.hpp"
#include "frontend/core/synth.hpp"

// clang-format off
EM_JS(void, crowdhop_audio_add_clip, (const char* name, const short* samples, int frames, int channels, int rate), {
  const a = Module.crowdhopAudio || (Module.crowdhopAudio = { clips: {}, voices: {}, ctx: null });
  const data = [];
  for (let c = 0; c < channels; ++c) {
    const ch = new Float32Array(frames);
    for (let i = 0; i < frames; ++i) ch[i] = HEAP16[(samples >> 1) + i * channels + c] / 32768;
    data.push(ch);
  }
  a.clips[UTF8ToString(name)] = { data: data, rate: rate, buffer: null };
});

EM_JS(int, crowdhop_audio_ready, (), {
  const a = Module.crowdhopAudio;
  return a && a.ctx && a.ctx.state === "running" ? 1 : 0;
});

// Every sound goes through one master gain: the player's mute sets it to 0. `started` counts the
// sources started, `audible` those started while the master gain was up.
EM_JS(void, crowdhop_audio_play, (int voice, const char* clip, int loop, double volume), {
  const a = Module.crowdhopAudio;
  try {
    const c = a.clips[UTF8ToString(clip)];
    if (!c) return;
    if (!c.buffer) {
      c.buffer = a.ctx.createBuffer(c.data.length, c.data[0].length, c.rate);
      c.data.forEach((d, i) => c.buffer.copyToChannel(d, i));
    }
    const source = a.ctx.createBufferSource();
    source.buffer = c.buffer;
    source.loop = !!loop;
    const gain = a.ctx.createGain();
    gain.gain.value = volume;
    if (!a.master) {
      a.master = a.ctx.createGain();
      a.master.gain.value = a.muted ? 0 : 1;
      a.master.connect(a.ctx.destination);
    }
    source.connect(gain).connect(a.master);
    source.start();
    a.started = (a.started || 0) + 1;
    if (a.master.gain.value > 0) a.audible = (a.audible || 0) + 1;
    if (voice > 0) {
      const old = a.voices[voice];
      if (old) try { old.source.stop(); } catch (e) {}
      const v = { source: source, gain: gain, ended: false };
      source.onended = () => { v.ended = true; };
      a.voices[voice] = v;
    }
  } catch (e) {
    // A browser that refuses a sound leaves the game silent, never stopped.
  }
});

EM_JS(void, crowdhop_audio_stop, (int voice), {
  const a = Module.crowdhopAudio;
  const v = a && a.voices[voice];
  if (!v) return;
  try { v.source.stop(); } catch (e) {}
  delete a.voices[voice];
});

EM_JS(void, crowdhop_audio_set_muted, (int muted), {
  const a = Module.crowdhopAudio || (Module.crowdhopAudio = { clips: {}, voices: {}, ctx: null });
  a.muted = !!muted;
  if (a.master) a.master.gain.value = muted ? 0 : 1;
});

// A paused page holds every sound where it is: the whole context stops its clock.
EM_JS(void, crowdhop_audio_set_paused, (int paused), {
  const a = Module.crowdhopAudio || (Module.crowdhopAudio = { clips: {}, voices: {}, ctx: null });
  a.paused = !!paused;
  if (!a.ctx) return;
  try {
    (paused ? a.ctx.suspend() : a.ctx.resume()).catch(() => {});
  } catch (e) {}
});

EM_JS(void, crowdhop_audio_volume, (int voice, double volume), {
  const v = Module.crowdhopAudio && Module.crowdhopAudio.voices[voice];
  if (v) v.gain.gain.value = volume;
});
// clang-format on

namespace crowdhop::web {
namespace {

double clampVolume(float v) {
  return std::clamp(static_cast<double>(v), 0.0, 1.0);
}

}  // namespace

void WebAudio::open() {
  for (const auto& [name, pcm] : frontend::synthesizedClips(frontend::kSynthSampleRate))
    crowdhop_audio_add_clip(name.c_str(), pcm.samples.data(), static_cast<int>(pcm.frames()),
                            pcm.channels, pcm.sampleRate);
  open_ = true;
}

void WebAudio::setPaused(bool paused) {
  crowdhop_audio_set_paused(paused ? 1 : 0);
}

void WebAudio::update(engine::Audio& audio) {
  // Without a gesture yet, while paused, or with the sound blocked, the page is silent.
  player_.update(audio, *this, crowdhop_audio_ready() != 0);
}

int WebAudio::play(int voice, const engine::AudioClip& clip, bool loop, float volume) {
  if (voice < 0) voice = nextVoice_++;
  crowdhop_audio_play(voice, clip.name.c_str(), loop ? 1 : 0, clampVolume(volume));
  return voice;
}

void WebAudio::playOnce(const engine::AudioClip& clip, float volume) {
  crowdhop_audio_play(0, clip.name.c_str(), 0, clampVolume(volume));
}

void WebAudio::stop(int voice) {
  crowdhop_audio_stop(voice);
}

void WebAudio::setVolume(int voice, float volume) {
  crowdhop_audio_volume(voice, clampVolume(volume));
}

void WebAudio::setMuted(bool muted) {
  crowdhop_audio_set_muted(muted ? 1 : 0);
}

}  // namespace crowdhop::web
