// Checks the synthesised sounds: lengths, levels, clean edges and a seamless music loop.
#include "frontend/core/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include "support/cases.hpp"

namespace crowdhop::frontend {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// Renders clips and the music loop to PCM and measures the samples instead of comparing them with
// stored recordings. Small helpers turn a buffer into a peak, an RMS level or a single sample, and
// dbfs() turns decibel limits into the same integer scale, relative to this constant, the largest
// positive 16-bit sample. The clip tests run once per table row, the loop tests share one
// rendering, and the last tests cover rejected sample rates and the WAV bytes.
constexpr int kFullScale = 32767;

// Widens each sample to int before taking its magnitude, so -32768 yields 32768 instead of
// overflowing 16 bits. An empty buffer gives 0.
int peakOf(const Pcm& pcm) {
  int peak = 0;
  for (std::int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Pools the samples of all channels into one level. The cast makes the squares and their sum
// double, and an empty buffer returns 0 rather than dividing by zero.
double rmsOf(const Pcm& pcm) {
  double sum = 0.0;
  for (std::int16_t s : pcm.samples) sum += static_cast<double>(s) * s;
  return pcm.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.samples.size()));
}

// Converts decibels below full scale to a sample magnitude, cut to a whole number: -20 dB gives
// 3276 and -40 dB gives 327.
int dbfs(double db) {
  return static_cast<int>(kFullScale * std::pow(10.0, db / 20.0));
}

// Samples are interleaved by channel, so in stereo frame 3, channel 1 is at index 3 * 2 + 1 = 7.
// The frame must lie inside the buffer, as nothing here checks it.
int sampleAt(const Pcm& pcm, std::size_t frame, int channel) {
  const std::size_t index = frame * static_cast<std::size_t>(pcm.channels);
  return pcm.samples[index + static_cast<std::size_t>(channel)];
}

struct ClipCase {
  SynthClip clip;
  const char* name;
  double minSeconds;
  double maxSeconds;
  double loudestDb;  // Bounce repeats many times a second, so it must stay well down
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, LastsAsDesignedAtEachSampleRate) {
  const ClipCase& c = GetParam();
  for (int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    const Pcm pcm = makeClip(c.clip, rate);
    EXPECT_EQ(pcm.sampleRate, rate);
    ASSERT_EQ(pcm.channels, 2);
    // An odd count would leave a frame with only its left half.
    ASSERT_EQ(pcm.samples.size() % 2, 0U);
    EXPECT_GE(pcm.seconds(), c.minSeconds);
    EXPECT_LE(pcm.seconds(), c.maxSeconds);
  }
}

TEST_P(ClipTest, AudibleButNeverClipping) {
  const ClipCase& c = GetParam();
  const Pcm pcm = makeClip(c.clip);
  const int peak = peakOf(pcm);
  EXPECT_LT(peak, kFullScale);
  EXPECT_LE(peak, dbfs(c.loudestDb));
  // Together with the cap above this makes a window: for Bounce, capped at -9 dB, the peak must be
  // over 3276 and at most 11626.
  EXPECT_GT(peak, dbfs(-20.0));
  EXPECT_GT(rmsOf(pcm), dbfs(-40.0));
}

// Loudest sample of any channel in the half-open range from firstFrame up to, but not including,
// endFrame.
int peakBetween(const Pcm& pcm, std::size_t firstFrame, std::size_t endFrame) {
  int peak = 0;
  for (std::size_t f = firstFrame; f < endFrame; ++f) {
    for (int ch = 0; ch < pcm.channels; ++ch) peak = std::max(peak, std::abs(sampleAt(pcm, f, ch)));
  }
  return peak;
}

// Sound must fade in and out: a voice starting or stopping at full level clicks even when the
// very first and last samples happen to be zero.
TEST_P(ClipTest, FadesInAndOutOfSilence) {
  const Pcm pcm = makeClip(GetParam().clip);
  const std::size_t n = pcm.frames();
  const std::size_t ms = static_cast<std::size_t>(pcm.sampleRate / 1000);
  // Keeps the unsigned n - ms below from wrapping and the two edge windows from overlapping.
  ASSERT_GT(n, 4 * ms);
  const int peak = peakOf(pcm);
  // 32 is about -60 dB, so the outermost frames need only be near zero.
  EXPECT_LE(peakBetween(pcm, 0, 1), 32);
  EXPECT_LE(peakBetween(pcm, n - 1, n), 32);
  // The start may rise quickly but the tail must be almost gone: a peak of 8000 allows 2000 in the
  // first millisecond and 400 in the last.
  EXPECT_LE(peakBetween(pcm, 0, ms), peak / 4);
  EXPECT_LE(peakBetween(pcm, n - ms, n), peak / 20);
}

TEST_P(ClipTest, IsDeterministic) {
  EXPECT_EQ(makeClip(GetParam().clip).samples, makeClip(GetParam().clip).samples);
}

INSTANTIATE_TEST_SUITE_P(
    AllClips, ClipTest,
    ::testing::Values(ClipCase{SynthClip::Bounce, "Bounce", 0.08, 0.12, -9.0},
                      ClipCase{SynthClip::Multiply, "Multiply", 0.25, 0.35, -1.0},
                      ClipCase{SynthClip::Subtract, "Subtract", 0.25, 0.35, -1.0},
                      ClipCase{SynthClip::Victory, "Victory", 1.2, 1.8, -1.0},
                      ClipCase{SynthClip::GameOver, "GameOver", 1.0, 1.5, -1.0}),
    CaseName());

// Renders the loop once for the whole suite, since the tests only read it.
class MusicLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loop_ = new Pcm(makeMusicLoop()); }
  static void TearDownTestSuite() {
    delete loop_;
    loop_ = nullptr;
  }
  static const Pcm& loop() { return *loop_; }

 private:
  // Owned by the suite: set before its first test, deleted after its last, and null outside that
  // span.
  static Pcm* loop_;
};

Pcm* MusicLoopTest::loop_ = nullptr;

TEST_F(MusicLoopTest, IsAWholeNumberOfBeatsAtEachSampleRate) {
  for (int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    const Pcm pcm = rate == kSynthSampleRate ? loop() : makeMusicLoop(rate);
    EXPECT_EQ(pcm.sampleRate, rate);
    ASSERT_EQ(pcm.channels, 2);
    // beats = frames * bpm / (60 * rate), which must come out whole.
    const auto beatsTimesRate = static_cast<long long>(pcm.frames()) * kMusicBeatsPerMinute;
    // Multiplying first keeps the check in whole numbers. For instance, 441000 frames at 44100 Hz
    // and 120 beats a minute would give 52920000 / 2646000 = 20 beats, remainder 0.
    EXPECT_EQ(beatsTimesRate % (60LL * rate), 0);
    EXPECT_EQ(beatsTimesRate / (60LL * rate), kMusicBeats);
    EXPECT_GE(pcm.seconds(), 8.0);
    EXPECT_LE(pcm.seconds(), 16.0);
  }
}

TEST_F(MusicLoopTest, LeavesHeadroomAndIsNotQuiet) {
  EXPECT_LT(peakOf(loop()), dbfs(-3.0));
  EXPECT_GT(peakOf(loop()), dbfs(-12.0));
  EXPECT_GT(rmsOf(loop()), dbfs(-30.0));
}

// Played on repeat, the step from the last frame to the first must be no bigger than the steps
// either side of it; a note cut off at the end, or one starting abruptly at the top, would be.
TEST_F(MusicLoopTest, WrapsWithoutAJump) {
  const Pcm& pcm = loop();
  const std::size_t n = pcm.frames();
  ASSERT_GT(n, 2U);
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const int first = sampleAt(pcm, 0, ch);
    const int last = sampleAt(pcm, n - 1, ch);
    const int wrapStep = std::abs(first - last);
    const int stepIn = std::abs(last - sampleAt(pcm, n - 2, ch));
    const int stepOut = std::abs(sampleAt(pcm, 1, ch) - first);
    // The 64 is slack for a nearly flat wave: neighbouring steps of 10 and 25 allow a wrap of 2 *
    // 25 + 64 = 114.
    EXPECT_LE(wrapStep, 2 * std::max(stepIn, stepOut) + 64);
    // An absolute cap of 327, because steep neighbouring steps would loosen the relative limit.
    EXPECT_LT(wrapStep, dbfs(-40.0));
  }
}

TEST_F(MusicLoopTest, IsDeterministic) {
  EXPECT_EQ(makeMusicLoop().samples, loop().samples);
}

TEST(SynthTest, RejectsUnusableSampleRates) {
  // The last two rates lie one step outside the limits, so a range check off by one fails here.
  for (int rate : {0, -44100, kMinSampleRate - 1, kMaxSampleRate + 1}) {
    SCOPED_TRACE(rate);
    EXPECT_THROW(makeClip(SynthClip::Bounce, rate), std::invalid_argument);
    EXPECT_THROW(makeMusicLoop(rate), std::invalid_argument);
  }
}

TEST(SynthTest, WavImageDescribesThePcm) {
  const Pcm pcm = makeClip(SynthClip::Bounce, 22050);
  const std::vector<std::uint8_t> wav = encodeWav(pcm);
  // A 44-byte header, then two bytes per sample.
  ASSERT_EQ(wav.size(), 44 + 2 * pcm.samples.size());
  auto u32 = [&wav](std::size_t at) {
    return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 |
                                      wav[at + 3] << 24);
  };
  auto u16 = [&wav](std::size_t at) { return static_cast<unsigned>(wav[at] | wav[at + 1] << 8); };
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out the tag and the size field itself, 8 bytes in all.
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1U);  // integer PCM
  EXPECT_EQ(u16(22), 2U);
  EXPECT_EQ(u32(24), 22050U);
  EXPECT_EQ(u16(34), 16U);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(u32(40), 2 * pcm.samples.size());
  // Samples are little-endian and signed: spot-check the loudest one survives the round trip.
  const auto loudest =
      std::max_element(pcm.samples.begin(), pcm.samples.end(),
                       [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
  // Byte offset of that sample: index 10 would start at 44 + 20 = 64.
  const std::size_t at = 44 + 2 * static_cast<std::size_t>(loudest - pcm.samples.begin());
  EXPECT_EQ(static_cast<std::int16_t>(u16(at)), *loudest);
}

}  // namespace
}  // namespace crowdhop::frontend
