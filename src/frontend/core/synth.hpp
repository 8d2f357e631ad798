// Sound effects and background music, synthesised at start-up so the game ships no audio files.
// Plain standard C++ (no SDL), so the sounds can be generated and checked without an audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace crowdhop::frontend {

// 16-bit PCM with interleaved channels.
struct Pcm {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;

  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
};

enum class SynthClip { Bounce, Multiply, Subtract, Victory, GameOver };

inline constexpr int kSynthSampleRate = 44100;
// Every generated sound is stereo.
inline constexpr int kSynthChannels = 2;
// Sample rates the generators accept; anything else throws std::invalid_argument.
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;

// The music loop is kMusicBeats beats at kMusicBeatsPerMinute (8 bars of 4/4). At the usual
// device rates (22050, 44100, 48000 Hz) a beat is a whole number of frames, so the tempo is exact.
inline constexpr int kMusicBeatsPerMinute = 125;
inline constexpr int kMusicBeats = 32;

// Frames in one beat of the music loop at this sample rate (rounded if the rate is unusual).
std::size_t musicBeatFrames(int sampleRate);

// A one-shot effect. Starts and ends in silence; Bounce is deliberately quiet because it can
// play many times a second.
Pcm makeClip(SynthClip clip, int sampleRate = kSynthSampleRate);

// The background tune: exactly kMusicBeats beats long and seamless when played on repeat.
Pcm makeMusicLoop(int sampleRate = kSynthSampleRate);

// The PCM as a complete RIFF/WAVE file image, e.g. for SDL_RWFromConstMem + Mix_LoadWAV_RW,
// which converts it to whatever format the audio device was opened with.
std::vector<std::uint8_t> encodeWav(const Pcm& pcm);

}  // namespace crowdhop::frontend
