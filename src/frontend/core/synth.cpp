// Additive synthesis of the game's effects and music: notes are sums of a few harmonics with
// simple envelopes, drums are swept sines and filtered noise.
#include "frontend/core/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace crowdhop::frontend {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kCycle = 4294967296.0;  // a full oscillator cycle in 32-bit phase units
constexpr int kPartials = 8;

// Generation renders tens of millions of sine values; an interpolated table over a wrapping
// 32-bit phase is several times cheaper than std::sin and accurate well below 16-bit noise.
class SineTable {
 public:
  SineTable() {
    for (std::uint32_t i = 0; i <= kSize; ++i) {
      values_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
  }

  double operator()(std::uint32_t phase) const {
    const std::uint32_t index = phase >> kFracBits;
    const double frac = static_cast<double>(phase & kFracMask) * (1.0 / (1u << kFracBits));
    const double a = static_cast<double>(values_[index]);
    const double b = static_cast<double>(values_[index + 1]);
    return a + (b - a) * frac;
  }

 private:
  static constexpr int kBits = 12;
  static constexpr std::uint32_t kSize = 1u << kBits;
  static constexpr int kFracBits = 32 - kBits;
  static constexpr std::uint32_t kFracMask = (1u << kFracBits) - 1;
  std::array<float, kSize + 1> values_{};
};

const SineTable& sine() {
  static const SineTable table;
  return table;
}

std::uint32_t phaseStep(double hz, double sampleRate) {
  return static_cast<std::uint32_t>(hz / sampleRate * kCycle);
}

double midiHz(int note) {
  return 440.0 * std::exp2((note - 69) / 12.0);
}

// Fixed-seed generator so the noise, and with it every sound, is identical on each run.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  double next() {  // uniform in [-1, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) * (1.0 / 8388608.0) - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Stereo float mix. A looping mix wraps writes past its end to the start, so release tails of
// the last notes land on the first bars exactly as they would when the loop repeats. A one-shot
// mix grows to fit the longest voice, whose release ends in silence.
class Mix {
 public:
  static Mix oneShot(int sampleRate) { return Mix(sampleRate, 0); }
  static Mix loop(int sampleRate, std::size_t frames) { return Mix(sampleRate, frames); }

  double sampleRate() const { return sampleRate_; }
  std::size_t frames() const { return data_.size() / 2; }
  bool loops() const { return loopFrames_ > 0; }

  void reserveFrames(std::size_t frames) {
    if (!loops() && frames > this->frames()) data_.resize(2 * frames, 0.0F);
  }
  void add(std::size_t frame, double left, double right) {
    if (frame >= loopFrames_ && loops()) frame %= loopFrames_;
    data_[2 * frame] += static_cast<float>(left);
    data_[2 * frame + 1] += static_cast<float>(right);
  }
  double at(std::size_t frame, int channel) const {
    return static_cast<double>(data_[2 * frame + static_cast<std::size_t>(channel)]);
  }
  std::vector<float>& data() { return data_; }
  const std::vector<float>& data() const { return data_; }

 private:
  Mix(int sampleRate, std::size_t loopFrames)
      : sampleRate_(sampleRate), loopFrames_(loopFrames), data_(2 * loopFrames, 0.0F) {}

  int sampleRate_;
  std::size_t loopFrames_;  // 0 for a one-shot
  std::vector<float> data_;
};

struct Pan {
  double left;
  double right;
};

// Constant-power pan, -1 is hard left and 1 hard right.
Pan pan(double position, double gain) {
  const double angle = (std::clamp(position, -1.0, 1.0) + 1.0) * kPi / 4.0;
  return {std::cos(angle) * gain, std::sin(angle) * gain};
}

struct Envelope {
  double attack = 0.005;  // linear rise from silence, seconds
  double decay = 0.0;     // time constant of the fall towards sustain; 0 holds full level
  double sustain = 1.0;   // level the decay settles at while the note is held
  double release = 0.03;  // linear fall to silence after the note is let go
};

// Steps an Envelope one frame at a time. Every segment is continuous and the first and last
// frames are exactly zero, which is what keeps notes free of clicks.
class EnvelopeRun {
 public:
  EnvelopeRun(const Envelope& env, double gateSeconds, double sampleRate)
      : attackFrames_(std::max<long>(1, std::lround(env.attack * sampleRate))),
        gateFrames_(std::max<long>(1, std::lround(gateSeconds * sampleRate))),
        releaseFrames_(std::max<long>(1, std::lround(env.release * sampleRate))),
        decayMul_(env.decay > 0.0 ? std::exp(-1.0 / (env.decay * sampleRate)) : 1.0),
        sustain_(env.sustain) {}

  std::size_t frames() const { return static_cast<std::size_t>(gateFrames_ + releaseFrames_); }

  double next() {
    if (frame_ < gateFrames_) {
      if (frame_ < attackFrames_) {
        level_ = static_cast<double>(frame_) / static_cast<double>(attackFrames_);
      } else {
        held_ = sustain_ + (held_ - sustain_) * decayMul_;
        level_ = held_;
      }
      releaseFrom_ = level_;
    } else {
      const long left = gateFrames_ + releaseFrames_ - 1 - frame_;
      level_ = releaseFrom_ * static_cast<double>(std::max<long>(0, left)) /
               static_cast<double>(releaseFrames_);
    }
    ++frame_;
    return level_;
  }

 private:
  long attackFrames_;
  long gateFrames_;
  long releaseFrames_;
  double decayMul_;
  double sustain_;
  long frame_ = 0;
  double level_ = 0.0;
  double held_ = 1.0;
  double releaseFrom_ = 0.0;
};

// Harmonic recipe of an instrument.
struct Tone {
  std::array<double, kPartials> partials{};  // amplitude of harmonics 1..8
  double damping = 0.0;  // extra decay per second per harmonic above the first: plucks darken
};

constexpr Tone kPureSine{{1.0}, 0.0};
constexpr Tone kBoop{{1.0, 0.12, 0.03}, 6.0};
constexpr Tone kBell{{1.0, 0.45, 0.0, 0.18, 0.0, 0.06}, 10.0};
constexpr Tone kBuzz{{1.0, 0.12, 0.5, 0.08, 0.32, 0.05, 0.2, 0.04}, 5.0};
constexpr Tone kBrass{{1.0, 0.62, 0.45, 0.3, 0.2, 0.13, 0.08, 0.05}, 1.2};
constexpr Tone kSoftPad{{1.0, 0.22, 0.08, 0.03}, 0.5};
constexpr Tone kMellow{{1.0, 0.06, 0.28, 0.02, 0.1, 0.0, 0.04}, 2.0};
constexpr Tone kPluck{{1.0, 0.18, 0.45, 0.12, 0.28, 0.08, 0.16, 0.05}, 7.0};
constexpr Tone kKeys{{1.0, 0.4, 0.18, 0.08}, 6.0};
constexpr Tone kBass{{1.0, 0.6, 0.32, 0.15, 0.06}, 4.0};

struct Note {
  double start = 0.0;  // seconds
  double hz = 440.0;
  double length = 0.1;  // gate time; the release follows it
  double gain = 1.0;
  double pan = 0.0;
  const Tone* tone = &kPureSine;
  Envelope env{};
  double bend = 0.0;       // extra pitch at the onset as a fraction, relaxing with bendTime
  double bendTime = 0.02;  // seconds
  double glide = 0.0;      // octaves per second of steady pitch drift
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;  // fraction of the pitch, faded in over the first 0.25 s
};

void render(Mix& mix, const Note& note) {
  const double rate = mix.sampleRate();
  const SineTable& table = sine();
  EnvelopeRun env(note.env, note.length, rate);
  const std::size_t count = env.frames();
  const auto first = static_cast<std::size_t>(std::lround(note.start * rate));
  mix.reserveFrames(first + count);

  // Harmonics that would reach Nyquist anywhere in the note are left out for the whole note, so
  // none of them can switch on or off halfway (which would click).
  const double seconds = static_cast<double>(count) / rate;
  const double highestHz = note.hz * (1.0 + std::max(0.0, note.bend)) *
                           std::exp2(std::max(0.0, note.glide * seconds)) *
                           (1.0 + note.vibratoDepth);
  int partials = 0;
  std::array<double, kPartials> weight{};
  std::array<double, kPartials> damp{};
  for (int k = 0; k < kPartials; ++k) {
    if ((k + 1) * highestHz >= 0.45 * rate) break;
    weight[k] = note.tone->partials[k];
    damp[k] = std::exp(-note.tone->damping * k / rate);
    if (weight[k] != 0.0) partials = k + 1;
  }

  const Pan gains = pan(note.pan, note.gain);
  const double bendMul = note.bendTime > 0.0 ? std::exp(-1.0 / (note.bendTime * rate)) : 0.0;
  const double glideMul = std::exp2(note.glide / rate);
  const std::uint32_t vibratoStep = phaseStep(note.vibratoHz, rate);
  const double vibratoRamp = 1.0 / (0.25 * rate);
  const double cyclesPerHz = kCycle / rate;
  double bend = note.bend;
  double drift = 1.0;
  std::uint32_t phase = 0;
  std::uint32_t vibratoPhase = 0;

  for (std::size_t i = 0; i < count; ++i) {
    double v = 0.0;
    for (int k = 0; k < partials; ++k) {
      if (weight[k] == 0.0) continue;
      v += weight[k] * table(phase * static_cast<std::uint32_t>(k + 1));
      weight[k] *= damp[k];
    }
    const double a = env.next() * v;
    mix.add(first + i, a * gains.left, a * gains.right);

    double hz = note.hz * drift * (1.0 + bend);
    if (note.vibratoDepth > 0.0) {
      const double depth = note.vibratoDepth * std::min(1.0, static_cast<double>(i) * vibratoRamp);
      hz *= 1.0 + depth * table(vibratoPhase);
      vibratoPhase += vibratoStep;
    }
    phase += static_cast<std::uint32_t>(hz * cyclesPerHz);
    bend *= bendMul;
    drift *= glideMul;
  }
}

// Noise shaped by a one-pole high-pass at lowCut and a one-pole low-pass at highCut.
struct NoiseHit {
  double start = 0.0;
  double length = 0.03;
  double gain = 1.0;
  double pan = 0.0;
  Envelope env{};
  double lowCut = 1000.0;
  double highCut = 8000.0;
};

void render(Mix& mix, const NoiseHit& hit, Lcg& rng) {
  const double rate = mix.sampleRate();
  EnvelopeRun env(hit.env, hit.length, rate);
  const std::size_t count = env.frames();
  const auto first = static_cast<std::size_t>(std::lround(hit.start * rate));
  mix.reserveFrames(first + count);
  const double lowCoef = 1.0 - std::exp(-kTwoPi * hit.lowCut / rate);
  const double highCoef = 1.0 - std::exp(-kTwoPi * std::min(hit.highCut, 0.45 * rate) / rate);
  const Pan gains = pan(hit.pan, hit.gain);
  double low = 0.0;
  double band = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = rng.next();
    low += lowCoef * (x - low);
    band += highCoef * ((x - low) - band);
    const double a = env.next() * band;
    mix.add(first + i, a * gains.left, a * gains.right);
  }
}

// Scales the mix so its loudest sample sits at peakDb below full scale and quantises it.
Pcm finish(const Mix& mix, double peakDb) {
  Pcm pcm;
  pcm.sampleRate = static_cast<int>(mix.sampleRate());
  pcm.channels = kSynthChannels;
  double peak = 0.0;
  for (float s : mix.data()) peak = std::max(peak, std::fabs(static_cast<double>(s)));
  const double scale = peak > 0.0 ? 32767.0 * std::pow(10.0, peakDb / 20.0) / peak : 0.0;
  pcm.samples.reserve(mix.data().size());
  for (float s : mix.data()) {
    const double v = std::clamp(static_cast<double>(s) * scale, -32767.0, 32767.0);
    pcm.samples.push_back(static_cast<std::int16_t>(v < 0.0 ? v - 0.5 : v + 0.5));
  }
  return pcm;
}

void checkRate(int sampleRate) {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    throw std::invalid_argument("synth: unsupported sample rate " + std::to_string(sampleRate));
  }
}

// ---- Effects ---------------------------------------------------------------------------------

// A soft round pop whose pitch drops quickly, like a ball landing on something springy.
Pcm makeBounce(int rate) {
  Mix mix = Mix::oneShot(rate);
  Note n;
  n.hz = midiHz(67);
  n.tone = &kBoop;
  n.length = 0.07;
  n.env = {0.004, 0.035, 0.0, 0.025};
  n.bend = 0.6;
  n.bendTime = 0.018;
  render(mix, n);
  return finish(mix, -12.0);
}

// A quick major arpeggio climbing from left to right: the crowd just grew.
Pcm makeMultiply(int rate) {
  Mix mix = Mix::oneShot(rate);
  const std::array<int, 4> notes{72, 76, 79, 84};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    Note n;
    n.start = 0.055 * static_cast<double>(i);
    n.hz = midiHz(notes[i]);
    n.tone = &kBell;
    n.length = i + 1 < notes.size() ? 0.11 : 0.1;
    n.env = {0.003, 0.09, 0.0, 0.05};
    n.pan = -0.3 + 0.2 * static_cast<double>(i);
    n.gain = 0.8 + 0.1 * static_cast<double>(i);
    render(mix, n);
  }
  return finish(mix, -7.0);
}

// A buzzy tone sliding down and darkening as it goes: the crowd just shrank.
Pcm makeSubtract(int rate) {
  Mix mix = Mix::oneShot(rate);
  for (double side : {-1.0, 1.0}) {
    Note n;
    n.hz = 300.0 * (1.0 + 0.006 * side);  // slight detune for a thicker, wobbling buzz
    n.tone = &kBuzz;
    n.length = 0.24;
    n.env = {0.01, 0.25, 0.3, 0.06};
    n.glide = -3.5;
    n.vibratoHz = 9.0;
    n.vibratoDepth = 0.03;
    n.pan = 0.25 * side;
    render(mix, n);
  }
  return finish(mix, -7.0);
}

// A brass pickup into a held high note over a C major chord, with a sparkle of chimes on top.
Pcm makeVictory(int rate) {
  Mix mix = Mix::oneShot(rate);
  const Envelope brass{0.012, 0.15, 0.7, 0.06};
  struct Step {
    double start;
    int note;
    double length;
  };
  const std::array<Step, 5> pickup{
      {{0.0, 67, 0.1}, {0.12, 72, 0.1}, {0.24, 76, 0.1}, {0.36, 79, 0.2}, {0.6, 76, 0.1}}};
  for (const Step& s : pickup) {
    Note n;
    n.start = s.start;
    n.hz = midiHz(s.note);
    n.length = s.length;
    n.tone = &kBrass;
    n.env = brass;
    n.gain = 0.8;
    render(mix, n);
  }
  constexpr double kHold = 0.72;
  Note top;
  top.start = kHold;
  top.hz = midiHz(79);
  top.length = 0.75;
  top.tone = &kBrass;
  top.env = {0.012, 0.2, 0.75, 0.14};
  top.vibratoHz = 5.5;
  top.vibratoDepth = 0.006;
  top.gain = 0.9;
  render(mix, top);
  const std::array<int, 3> chord{60, 64, 67};
  for (std::size_t i = 0; i < chord.size(); ++i) {
    Note n;
    n.start = kHold;
    n.hz = midiHz(chord[i]);
    n.length = 0.72;
    n.tone = &kSoftPad;
    n.env = {0.03, 0.4, 0.6, 0.16};
    n.gain = 0.35;
    n.pan = -0.4 + 0.4 * static_cast<double>(i);
    render(mix, n);
  }
  Note bass;
  bass.start = kHold;
  bass.hz = midiHz(48);
  bass.length = 0.6;
  bass.tone = &kBass;
  bass.env = {0.006, 0.3, 0.3, 0.15};
  bass.gain = 0.5;
  render(mix, bass);
  const std::array<int, 4> sparkle{84, 88, 91, 96};
  for (std::size_t i = 0; i < sparkle.size(); ++i) {
    Note n;
    n.start = kHold + 0.05 * static_cast<double>(i);
    n.hz = midiHz(sparkle[i]);
    n.length = 0.08;
    n.tone = &kBell;
    n.env = {0.002, 0.06, 0.0, 0.08};
    n.gain = 0.22;
    n.pan = i % 2 == 0 ? -0.5 : 0.5;
    render(mix, n);
  }
  return finish(mix, -4.0);
}

// A mellow descending minor phrase whose last note sags and wavers over a dark chord.
Pcm makeGameOver(int rate) {
  Mix mix = Mix::oneShot(rate);
  const std::array<int, 3> steps{67, 63, 62};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Note n;
    n.start = 0.24 * static_cast<double>(i);
    n.hz = midiHz(steps[i]);
    n.length = 0.2;
    n.tone = &kMellow;
    n.env = {0.015, 0.2, 0.6, 0.05};
    render(mix, n);
  }
  Note last;
  last.start = 0.72;
  last.hz = midiHz(60);
  last.length = 0.45;
  last.tone = &kMellow;
  last.env = {0.015, 0.3, 0.6, 0.2};
  last.glide = -0.15;
  last.vibratoHz = 4.5;
  last.vibratoDepth = 0.01;
  render(mix, last);
  const std::array<int, 3> chord{48, 51, 55};
  for (std::size_t i = 0; i < chord.size(); ++i) {
    Note n;
    n.start = 0.72;
    n.hz = midiHz(chord[i]);
    n.length = 0.45;
    n.tone = &kSoftPad;
    n.env = {0.04, 0.4, 0.5, 0.2};
    n.gain = 0.3;
    n.pan = -0.4 + 0.4 * static_cast<double>(i);
    render(mix, n);
  }
  return finish(mix, -6.0);
}

// ---- Music -----------------------------------------------------------------------------------

// Positions in the tune are counted in eighth notes; a bar has 8.
constexpr int kEighthsPerBar = 8;
constexpr int kBars = kMusicBeats / 4;

struct Chord {
  int root;                    // bass note
  std::array<int, 3> voicing;  // off-beat keyboard stab, voice-led around middle C
};

// I - V - vi - IV, then I - V - IV - V so the last bar leans back into the first.
constexpr std::array<Chord, kBars> kProgression{{{36, {60, 64, 67}},
                                                 {43, {59, 62, 67}},
                                                 {45, {60, 64, 69}},
                                                 {41, {60, 65, 69}},
                                                 {36, {60, 64, 67}},
                                                 {43, {59, 62, 67}},
                                                 {41, {60, 65, 69}},
                                                 {43, {59, 62, 67}}}};

struct MelodyNote {
  int eighth;
  int eighths;
  int note;
};

// One bar per line, over the chord named at its end.
// clang-format off
constexpr std::array<MelodyNote, 51> kMelody{{
    {0, 1, 72},  {1, 1, 76},  {2, 2, 79},  {4, 1, 76},  {5, 1, 79},  {6, 2, 84},               // C
    {8, 1, 83},  {9, 1, 79},  {10, 2, 74}, {12, 1, 79}, {13, 1, 83}, {14, 2, 86},              // G
    {16, 1, 84}, {17, 1, 81}, {18, 2, 76}, {20, 1, 81}, {21, 1, 79}, {22, 2, 81},              // Am
    {24, 1, 81}, {25, 1, 77}, {26, 2, 72}, {28, 1, 77}, {29, 1, 79}, {30, 2, 81},              // F
    {32, 1, 79}, {33, 1, 76}, {34, 1, 79}, {35, 1, 84}, {36, 1, 83}, {37, 1, 84}, {38, 2, 79}, // C
    {40, 1, 83}, {41, 1, 81}, {42, 1, 79}, {43, 1, 74}, {44, 2, 79}, {46, 2, 83},              // G
    {48, 1, 84}, {49, 1, 81}, {50, 1, 77}, {51, 1, 81}, {52, 2, 84}, {54, 1, 81}, {55, 1, 79}, // F
    {56, 2, 79}, {58, 1, 77}, {59, 1, 76}, {60, 2, 74}, {62, 1, 67}, {63, 1, 71},              // G
}};
// clang-format on

// Bass figure per bar: eighth, length in eighths, semitones above the root.
constexpr std::array<std::array<int, 3>, 6> kBassFigure{
    {{0, 2, 0}, {2, 1, 0}, {3, 1, 12}, {4, 2, 0}, {6, 1, 0}, {7, 1, 7}}};

// Echo taps on the lead (dotted eighth and its double), alternating sides.
struct Echo {
  double eighths;
  double gain;
  double pan;
};
constexpr std::array<Echo, 2> kLeadEchoes{{{3.0, 0.3, 0.6}, {6.0, 0.13, -0.6}}};

void renderDrums(Mix& mix, double eighth) {
  Lcg rng(0x5EED1234u);
  const int total = kBars * kEighthsPerBar;
  for (int e = 0; e < total; ++e) {
    const double t = e * eighth;
    const int inBar = e % kEighthsPerBar;
    if (inBar % 2 == 0) {  // four on the floor
      Note kick;
      kick.start = t;
      kick.hz = 48.0;
      kick.length = 0.16;
      kick.env = {0.002, 0.11, 0.0, 0.05};
      kick.bend = 2.2;
      kick.bendTime = 0.035;
      kick.gain = 0.95;
      render(mix, kick);
    }
    if (inBar == 2 || inBar == 6) {  // clap on the back beat
      NoiseHit clap;
      clap.start = t;
      clap.length = 0.12;
      clap.env = {0.001, 0.06, 0.0, 0.04};
      clap.lowCut = 900.0;
      clap.highCut = 6000.0;
      clap.gain = 0.9;
      render(mix, clap, rng);
      Note body;
      body.start = t;
      body.hz = 185.0;
      body.length = 0.08;
      body.env = {0.001, 0.04, 0.0, 0.03};
      body.bend = 0.3;
      body.gain = 0.25;
      render(mix, body);
    }
    NoiseHit hat;
    hat.start = t;
    hat.length = 0.04;
    const bool offBeat = inBar % 2 == 1;
    hat.env = {0.001, offBeat ? 0.03 : 0.015, 0.0, 0.02};
    hat.lowCut = 7000.0;
    hat.highCut = 16000.0;
    hat.gain = offBeat ? 0.55 : 0.3;
    hat.pan = 0.3;
    render(mix, hat, rng);
  }
  // A short clap roll at the end of the last bar leads back into the top of the loop.
  for (int i = 0; i < 3; ++i) {
    NoiseHit roll;
    roll.start = (total - 1.5 + 0.5 * i) * eighth;
    roll.length = 0.05;
    roll.env = {0.001, 0.03, 0.0, 0.03};
    roll.lowCut = 900.0;
    roll.highCut = 6000.0;
    roll.gain = 0.35 + 0.15 * i;
    render(mix, roll, rng);
  }
}

void renderHarmony(Mix& mix, double eighth) {
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = kProgression[static_cast<std::size_t>(bar)];
    const double barStart = bar * kEighthsPerBar * eighth;
    for (const auto& [at, length, interval] : kBassFigure) {
      Note n;
      n.start = barStart + at * eighth;
      n.hz = midiHz(chord.root + interval);
      n.length = length * eighth * 0.8;
      n.tone = &kBass;
      n.env = {0.005, 0.18, 0.35, 0.04};
      n.gain = 0.55;
      render(mix, n);
    }
    for (int at = 1; at < kEighthsPerBar; at += 2) {
      for (std::size_t v = 0; v < chord.voicing.size(); ++v) {
        Note n;
        n.start = barStart + at * eighth;
        n.hz = midiHz(chord.voicing[v]);
        n.length = 0.12;
        n.tone = &kKeys;
        n.env = {0.004, 0.08, 0.2, 0.05};
        n.gain = 0.17;
        n.pan = -0.35 + 0.35 * static_cast<double>(v);
        render(mix, n);
      }
    }
  }
}

void renderLead(Mix& mix, double eighth) {
  Mix dry = Mix::loop(static_cast<int>(mix.sampleRate()), mix.frames());
  for (const MelodyNote& m : kMelody) {
    Note n;
    n.start = m.eighth * eighth;
    n.hz = midiHz(m.note);
    n.length = m.eighths * eighth * 0.85;
    n.tone = &kPluck;
    n.env = {0.004, 0.2, 0.25, 0.06};
    n.gain = 0.34;
    n.pan = -0.1;
    render(dry, n);
  }
  // The echoes read the dry lead circularly, so the tail of bar 8 echoes into bar 1.
  const std::size_t frames = mix.frames();
  std::vector<float>& out = mix.data();
  const std::vector<float>& in = dry.data();
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] += in[i];
  for (const Echo& echo : kLeadEchoes) {
    const auto delay =
        static_cast<std::size_t>(std::lround(echo.eighths * eighth * mix.sampleRate())) % frames;
    const Pan gains = pan(echo.pan, echo.gain);
    std::size_t from = frames - delay;
    for (std::size_t i = 0; i < frames; ++i, ++from) {
      if (from == frames) from = 0;
      const double mono = 0.5 * (dry.at(from, 0) + dry.at(from, 1));
      mix.add(i, mono * gains.left, mono * gains.right);
    }
  }
}

}  // namespace

std::size_t musicBeatFrames(int sampleRate) {
  checkRate(sampleRate);
  return static_cast<std::size_t>(std::lround(sampleRate * 60.0 / kMusicBeatsPerMinute));
}

Pcm makeClip(SynthClip clip, int sampleRate) {
  checkRate(sampleRate);
  switch (clip) {
    case SynthClip::Bounce:
      return makeBounce(sampleRate);
    case SynthClip::Multiply:
      return makeMultiply(sampleRate);
    case SynthClip::Subtract:
      return makeSubtract(sampleRate);
    case SynthClip::Victory:
      return makeVictory(sampleRate);
    case SynthClip::GameOver:
      return makeGameOver(sampleRate);
  }
  throw std::invalid_argument("synth: unknown clip");
}

Pcm makeMusicLoop(int sampleRate) {
  const std::size_t beat = musicBeatFrames(sampleRate);
  Mix mix = Mix::loop(sampleRate, beat * kMusicBeats);
  // Timing derives from the rounded beat so notes sit on the same grid as the loop length.
  const double eighth = static_cast<double>(beat) / 2.0 / sampleRate;
  renderDrums(mix, eighth);
  renderHarmony(mix, eighth);
  renderLead(mix, eighth);
  return finish(mix, -6.0);
}

std::vector<std::uint8_t> encodeWav(const Pcm& pcm) {
  const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  const auto channels = static_cast<std::uint32_t>(pcm.channels);
  const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(dataBytes));
  std::size_t at = 0;
  auto put = [&out, &at](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto tag = [&out, &at](const char* fourCc) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(fourCc[i]);
  };
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);  // size of the format chunk
  put(1, 2);   // integer PCM
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * 2, 4);  // bytes per second
  put(channels * 2, 2);         // bytes per frame
  put(16, 2);                   // bits per sample
  tag("data");
  put(dataBytes, 4);
  for (std::int16_t s : pcm.samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace crowdhop::frontend
