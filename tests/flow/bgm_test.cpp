// Tests of the background music: silent until the attempt's first press, started once, held at
// its volume during play, and faded in real time after a result, also behind a paused screen.
#include <gtest/gtest.h>

#include "flow/flow_fixture.hpp"

namespace crowdhop::flow_test {
namespace {

using engine::AudioCommand;
using FlowMusic = FlowFixture;

constexpr float kFade = 0.4f;

TEST_F(FlowMusic, SilentUntilTheFirstPressOfEveryAttempt) {
  // The previous attempt ends with its music audible: during play, or early in its fade.
  for (bool afterVictory : {false, true}) {
    SCOPED_TRACE(afterVictory ? "reload while fading" : "reload during play");
    startGame();
    EXPECT_TRUE(at.music->isPlaying()) << "the scene data starts it on load";
    frame();
    EXPECT_FALSE(at.music->isPlaying());
    frames(30);
    EXPECT_FALSE(at.music->isPlaying());
    press();
    EXPECT_TRUE(at.music->isPlaying());
    frames(30);
    if (afterVictory) {
      win();
      frames(10);
    }
    ASSERT_GT(at.music->volume(), 0.0f);
    ASSERT_TRUE(at.music->isPlaying());

    BGM::playAudio = true;  // a stale request must not start the next attempt's music
    at.ctrl->Retry();
    frame();
    ASSERT_EQ(builds_, 2);
    frame();
    EXPECT_FALSE(BGM::playAudio);
    EXPECT_FALSE(at.music->isPlaying());
    frames(30);
    EXPECT_FALSE(at.music->isPlaying());
    press();
    EXPECT_TRUE(at.music->isPlaying());
    EXPECT_FLOAT_EQ(at.music->volume(), opt.audioVolume);
  }
}

TEST_F(FlowMusic, StartsOnceAndHoldsItsVolumeDuringPlay) {
  opt.audioVolume = 0.6f;
  startGame();
  frame();
  const long long playsBefore = countAudio(at.music, AudioCommand::Kind::Play);
  press();
  frames(30);
  const float played = at.music->playbackSeconds();
  EXPECT_GT(played, 0.4f);
  for (int i = 0; i < 4; ++i) {
    press();
    frames(5);
  }
  EXPECT_GT(at.music->playbackSeconds(), played) << "a later press restarted the music";
  EXPECT_EQ(countAudio(at.music, AudioCommand::Kind::Play), playsBefore + 1);

  at.music->setVolume(0.1f);
  frame();
  EXPECT_FLOAT_EQ(at.music->volume(), 0.6f);
}

TEST_F(FlowMusic, FadesInRealTimeBehindThePausedGameOverScreen) {
  opt.audioVolume = 1.0f;
  startGame();
  frame();
  press();
  frames(10);
  fall();
  int guard = 0;
  while (eng().time().timeScale() != 0.0f && ++guard < 200) frame();
  ASSERT_EQ(eng().time().timeScale(), 0.0f);
  ASSERT_GT(at.music->volume(), 0.0f);

  const double gameTime = eng().time().time();
  for (double dt : {kFrame, 1.0 / 30.0, 0.25, 0.001}) {
    SCOPED_TRACE(dt);
    const float before = at.music->volume();
    frame(false, dt);
    EXPECT_FLOAT_EQ(at.music->volume(), before - kFade * static_cast<float>(dt));
  }
  EXPECT_EQ(eng().time().time(), gameTime) << "still paused";
  runSeconds(3.0);
  EXPECT_LE(at.music->volume(), 0.0f);
  EXPECT_TRUE(at.music->isPlaying()) << "silence, not a stop";
}

TEST_F(FlowMusic, HalfVolumeFadesToSilenceInOneAndAQuarterSeconds) {
  opt.audioVolume = 0.5f;
  startGame();
  frame();
  press();
  frames(10);
  win();
  frame();  // the controller raises the flag; the music fades from this frame on
  ASSERT_TRUE(SceneManagement::toogleVictoryCanvas);
  double faded = kFrame;
  while (at.music->volume() > 0.0f && faded < 5.0) {
    frame();
    faded += kFrame;
  }
  EXPECT_NEAR(faded, 1.25, kFrame + 1e-6);

  // The last step may overshoot a little below 0; from then on the volume stays put.
  const float last = at.music->volume();
  EXPECT_GT(last, -kFade * static_cast<float>(kFrame) - 1e-6f);
  frames(30);
  EXPECT_EQ(at.music->volume(), last);
}

TEST_F(FlowMusic, GameOverAfterVictoryContinuesTheFade) {
  opt.audioVolume = 0.8f;
  startGame();
  frame();
  press();
  frames(10);
  win();
  frames(20);
  ASSERT_TRUE(SceneManagement::toogleVictoryCanvas);
  const float before = at.music->volume();
  ASSERT_LT(before, 0.8f);
  fall();  // the leader falls after all
  frame();
  EXPECT_FLOAT_EQ(at.music->volume(), before - kFade * static_cast<float>(kFrame));
  float previous = at.music->volume();
  for (int i = 0; i < 30; ++i) {
    frame();
    EXPECT_LT(at.music->volume(), previous);
    previous = at.music->volume();
  }
}

}  // namespace
}  // namespace crowdhop::flow_test
