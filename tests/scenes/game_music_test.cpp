// The music of the real game scene as a sound device would hear it: the audio commands that a
// frontend takes once per frame.
#include <gtest/gtest.h>

#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

using engine::AudioCommand;

struct Heard {
  int musicPlays = 0;
  float volumeAtPlay = -1.0f;  // what the frontend reads from the emitter after the frame
};

Heard takeFrame(GameFixture& g) {
  Heard h;
  for (const AudioCommand& c : g.engine->audio().takeCommands()) {
    if (c.kind == AudioCommand::Kind::Play && c.clip && c.clip->name == "music") {
      ++h.musicPlays;
      h.volumeAtPlay = c.emitter->volume();
    }
  }
  return h;
}

TEST(GameMusic, NothingIsHeardBeforeTheFirstPressOfEachAttempt) {
  GameFixture g(7);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    // The load and the wait for the first press.
    for (int f = 0; f < 40; ++f) {
      g.frame();
      EXPECT_EQ(takeFrame(g).musicPlays, 0) << "frame " << f;
    }
    engine::InputFrame press;
    press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
    g.frame(press);
    const Heard h = takeFrame(g);
    EXPECT_EQ(h.musicPlays, 1);
    EXPECT_FLOAT_EQ(h.volumeAtPlay, g.game.values().audioVolume);
    for (int f = 0; f < 30; ++f) {
      g.frame();
      EXPECT_EQ(takeFrame(g).musicPlays, 0);
    }
    g.find("GameController")->getComponent<SceneManagement>()->Retry();
  }
}

}  // namespace
}  // namespace crowdhop::scenes
