// The engine's audio commands on a sound device, as every frontend plays them: one voice per
// playing emitter that follows its volume and ends with it, one-shots capped per clip and frame
// and not started while muted, and a full device lending the voice of a sound that has ended.
#include "frontend/core/audio_player.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::frontend {
namespace {

// A device of `voices` voices that writes down what it was told.
class FakeDevice final : public VoiceDevice {
 public:
  explicit FakeDevice(int voices) : voices_(static_cast<size_t>(voices)) {}
  int play(int voice, const engine::AudioClip& clip, bool loop, float volume) override {
    if (voice < 0) {
      for (size_t v = 0; v < voices_.size() && voice < 0; ++v)
        if (voices_[v].clip.empty()) voice = static_cast<int>(v);
      if (voice < 0) return -1;
    }
    voices_[static_cast<size_t>(voice)] = {clip.name, loop, volume, false};
    return voice;
  }
  void playOnce(const engine::AudioClip& clip, float) override { once.push_back(clip.name); }
  void stop(int voice) override { voices_[static_cast<size_t>(voice)] = {}; }
  void setVolume(int voice, float volume) override {
    voices_[static_cast<size_t>(voice)].volume = volume;
  }
  bool ended(int voice) const override { return voices_[static_cast<size_t>(voice)].ended; }
  void setMuted(bool m) override { muted = m; }

  struct Voice {
    std::string clip;
    bool loop = false;
    float volume = 0.0f;
    bool ended = false;
  };
  const Voice& voice(int v) const { return voices_[static_cast<size_t>(v)]; }
  void endSound(int v) { voices_[static_cast<size_t>(v)].ended = true; }
  std::vector<std::string> once;
  bool muted = false;

 private:
  std::vector<Voice> voices_;
};

class AudioPlayerTest : public ::testing::Test {
 protected:
  engine::SoundEmitter& emitter(const char* name, bool loop = false) {
    engine::SoundEmitter& e = engine.scene().create(name).addComponent<engine::SoundEmitter>();
    e.clip = &music;
    e.loop = loop;
    return e;
  }
  void frame() {
    engine.runFrame({}, 1.0 / 60.0);
    player.update(engine.audio(), device);
  }

  engine::Engine engine{testing::quietConfig()};
  engine::AudioClip music{"music", 10.0f};
  engine::AudioClip bounce{"bounce", 0.2f};
  AudioPlayer player;
  FakeDevice device{2};
};

TEST_F(AudioPlayerTest, AnEmittersVoiceFollowsItsVolumeAndEndsWithIt) {
  engine::SoundEmitter& e = emitter("Music", true);
  frame();
  e.play();
  e.setVolume(0.5f);
  frame();
  const int v = player.voiceOf(&e);
  ASSERT_GE(v, 0);
  EXPECT_EQ(device.voice(v).clip, "music");
  EXPECT_TRUE(device.voice(v).loop);
  e.setVolume(0.25f);
  frame();
  EXPECT_FLOAT_EQ(device.voice(v).volume, 0.25f);
  e.stop();
  frame();
  EXPECT_EQ(player.voiceOf(&e), -1);
  EXPECT_TRUE(device.voice(v).clip.empty()) << "the voice was not let go";

  // An emitter whose object is gone lets its voice go too.
  e.play();
  frame();
  const int again = player.voiceOf(&e);
  ASSERT_GE(again, 0);
  engine.scene().destroy(e.object());
  frame();
  EXPECT_TRUE(device.voice(again).clip.empty());
}

TEST_F(AudioPlayerTest, OneShotsAreCappedPerClipAndFrameAndNotStartedWhileMuted) {
  engine::SoundEmitter& e = emitter("Gate");
  frame();
  for (int i = 0; i < 10; ++i) e.playOneShot(bounce, 0.7f);
  frame();
  EXPECT_EQ(device.once.size(), static_cast<size_t>(AudioPlayer::kMaxStartsPerClipPerFrame));
  device.once.clear();
  engine.audio().setMuted(true);
  e.playOneShot(bounce, 0.7f);
  frame();
  EXPECT_TRUE(device.muted);
  EXPECT_TRUE(device.once.empty());
}

TEST_F(AudioPlayerTest, AFullDeviceLendsTheVoiceOfASoundThatHasEnded) {
  engine::SoundEmitter& a = emitter("A");
  engine::SoundEmitter& b = emitter("B");
  engine::SoundEmitter& c = emitter("C");
  frame();
  a.play();
  b.play();
  frame();
  c.play();
  frame();
  EXPECT_EQ(player.voiceOf(&c), -1) << "two voices, both still sounding";
  device.endSound(player.voiceOf(&a));
  const int lent = player.voiceOf(&a);
  c.play();
  frame();
  EXPECT_EQ(player.voiceOf(&c), lent);
  EXPECT_EQ(player.voiceOf(&a), -1);
}

TEST_F(AudioPlayerTest, WhileTheDeviceCannotPlayCommandsAreDropped) {
  engine::SoundEmitter& e = emitter("Music", true);
  frame();
  e.play();
  engine.runFrame({}, 1.0 / 60.0);
  player.update(engine.audio(), device, /*canPlay=*/false);
  EXPECT_EQ(player.voiceOf(&e), -1);
  frame();  // the command is gone: the emitter plays on with no voice until it plays again
  EXPECT_EQ(player.voiceOf(&e), -1);
}

}  // namespace
}  // namespace crowdhop::frontend
