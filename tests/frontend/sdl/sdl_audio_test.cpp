// Playing the engine's audio commands through SDL_mixer, on SDL's dummy audio device: emitter
// channels, looping, volumes clamped every frame, one-shots and their limits, and emitters that
// go away with their scene.
#include "frontend/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace crowdhop::sdl {
namespace {

TEST(SdlAudioVolume, ClampsTheEngineVolumeToTheMixerRange) {
  struct Case {
    float in;
    int out;
  };
  const Case cases[] = {{-0.0004f, 0}, {0.0f, 0},   {0.5f, 64}, {0.25f, 32},
                        {1.0f, 128},   {1.7f, 128}, {NAN, 0},   {-3.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(SdlAudio::mixerVolume(c.in), c.out) << c.in;
}

// Whatever a sound library prints while the device opens (ALSA names every card it cannot find)
// stays off the terminal; the caller reports the outcome in one line.
TEST(SdlAudioOpen, TheSoundLibrariesPrintNothingWhileTheDeviceOpens) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  std::string pathText =
      (std::filesystem::temp_directory_path() / "crowdhop-stderr-XXXXXX").string();
  std::vector<char> path(pathText.begin(), pathText.end());
  path.push_back('\0');
  const int capture = mkstemp(path.data());
  ASSERT_GE(capture, 0);
  std::fflush(stderr);
  const int original = dup(STDERR_FILENO);
  dup2(capture, STDERR_FILENO);
  {
    SdlAudio audio;
    std::string why;
    const bool opened = audio.open(why);
    EXPECT_TRUE(opened || !why.empty());
    std::fflush(stderr);
  }
  dup2(original, STDERR_FILENO);
  close(original);
  const off_t printed = lseek(capture, 0, SEEK_END);
  close(capture);
  std::remove(path.data());
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(printed, 0);
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    if (!audio.open(why)) GTEST_SKIP() << why;
    engine.scenes().addScene(0, "Sound", [this](engine::Scene& s) {
      music = &s.create("Music").addComponent<engine::SoundEmitter>();
      music->clip = &musicClip;
      music->loop = true;
      gate = &s.create("Gate").addComponent<engine::SoundEmitter>();
    });
    engine.start(0);
  }
  void TearDown() override { audio.close(); }
  void frame() {
    engine.runFrame({}, 1.0 / 60.0);
    audio.update(engine.audio());
  }

  engine::Engine engine{[] {
    engine::EngineConfig c;
    c.quietLog = true;
    return c;
  }()};
  SdlAudio audio;
  engine::AudioClip musicClip{"music", 15.36f};
  engine::AudioClip multiply{"multiply", 0.3f};
  // Long clips for the channel counts, so none ends while the test looks.
  engine::AudioClip victory{"victory", 1.6f};
  engine::AudioClip gameOver{"gameover", 1.4f};
  engine::SoundEmitter* music = nullptr;
  engine::SoundEmitter* gate = nullptr;
};

TEST_F(SdlAudioTest, TheMuteSilencesEverythingAndAPauseHoldsTheMusic) {
  music->setVolume(0.5f);
  music->play();
  frame();
  const int ch = audio.channelOf(music);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
  engine.audio().setMuted(true);
  frame();
  EXPECT_EQ(Mix_MasterVolume(-1), 0);
  EXPECT_TRUE(Mix_Playing(ch));  // muted, not stopped: unmuting picks the music up again
  engine.audio().setMuted(false);
  frame();
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);

  audio.setPaused(true);
  EXPECT_TRUE(Mix_Paused(ch));
  audio.setPaused(false);
  EXPECT_FALSE(Mix_Paused(ch));
  EXPECT_TRUE(Mix_Playing(ch));
}

TEST_F(SdlAudioTest, EveryClipOfTheGameIsMade) {
  for (const char* name : {"bounce", "multiply", "subtract", "victory", "gameover", "music"})
    EXPECT_TRUE(audio.hasClip(name)) << name;
  EXPECT_GT(audio.sampleRate(), 0);
}

TEST_F(SdlAudioTest, AnEmitterPlaysLoopsAndFollowsItsVolume) {
  music->setVolume(0.5f);
  music->play();
  frame();
  const int ch = audio.channelOf(music);
  ASSERT_GE(ch, 0);
  EXPECT_LT(ch, SdlAudio::kEmitterChannels);
  EXPECT_TRUE(Mix_Playing(ch));
  EXPECT_EQ(Mix_Volume(ch, -1), 64);

  // A fade that ends a little below zero is silence, and the volume follows every frame.
  music->setVolume(-0.003f);
  frame();
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  music->setVolume(2.0f);
  frame();
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);

  // Playing again restarts on the same channel.
  music->play();
  frame();
  EXPECT_EQ(audio.channelOf(music), ch);
  EXPECT_TRUE(Mix_Playing(ch));

  music->stop();
  frame();
  EXPECT_FALSE(Mix_Playing(ch));
  EXPECT_EQ(audio.channelOf(music), -1);
}

TEST_F(SdlAudioTest, AnEmitterThatGoesAwayStopsItsSound) {
  music->play();
  frame();
  const int ch = audio.channelOf(music);
  ASSERT_GE(ch, 0);
  // The scene is replaced, and the emitter with it; the new scene's emitter may even take the
  // old one's address.
  engine.scenes().loadScene(0);
  engine.runFrame({}, 1.0 / 60.0);
  audio.update(engine.audio());
  EXPECT_FALSE(Mix_Playing(ch));
  EXPECT_EQ(audio.channelOf(music), -1);
}

TEST_F(SdlAudioTest, OneShotsUseTheFreeChannelsAndExcessOnesAreDropped) {
  gate->playOneShot(multiply, 0.25f);
  frame();
  int playing = 0;
  for (int ch = SdlAudio::kEmitterChannels; ch < SdlAudio::kChannels; ++ch)
    if (Mix_Playing(ch)) {
      ++playing;
      EXPECT_EQ(Mix_Volume(ch, -1), 32);
    }
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(audio.channelOf(gate), -1);  // a one-shot takes no emitter channel
  for (int ch = 0; ch < SdlAudio::kEmitterChannels; ++ch) EXPECT_FALSE(Mix_Playing(ch));

  // A crowd landing at once: dozens of the same clip in one frame start only a few.
  Mix_HaltChannel(-1);
  for (int i = 0; i < 40; ++i) gate->playOneShot(victory, 1.0f);
  frame();
  playing = 0;
  for (int ch = 0; ch < SdlAudio::kChannels; ++ch) playing += Mix_Playing(ch) ? 1 : 0;
  EXPECT_EQ(playing, SdlAudio::kMaxStartsPerClipPerFrame);

  // Over several frames the channels fill up, and further one-shots are dropped, not queued.
  for (int f = 0; f < 10; ++f) {
    for (int i = 0; i < 10; ++i) gate->playOneShot(victory, 1.0f);
    for (int i = 0; i < 10; ++i) gate->playOneShot(gameOver, 1.0f);
    engine.runFrame({}, 0.0);
    audio.update(engine.audio());
  }
  playing = 0;
  for (int ch = 0; ch < SdlAudio::kChannels; ++ch) playing += Mix_Playing(ch) ? 1 : 0;
  EXPECT_EQ(playing, SdlAudio::kChannels - SdlAudio::kEmitterChannels);
}

TEST(SdlAudioSilent, CommandsAreTakenEvenWithoutADevice) {
  engine::EngineConfig c;
  c.quietLog = true;
  engine::Engine e(std::move(c));
  engine::AudioClip clip{"bounce", 0.1f};
  e.scenes().addScene(0, "S", [&](engine::Scene& s) {
    s.create("E").addComponent<engine::SoundEmitter>().clip = &clip;
  });
  e.start(0);
  e.scene().find("E")->getComponent<engine::SoundEmitter>()->play();
  SdlAudio silent;  // never opened
  ASSERT_FALSE(e.audio().pending().empty());
  silent.update(e.audio());
  EXPECT_TRUE(e.audio().pending().empty());
}

}  // namespace
}  // namespace crowdhop::sdl
