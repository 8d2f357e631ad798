// Tests of the level flow: the paused start, the tutorial rule, victory and game over from the
// shared state, the finish report once per attempt, the delayed result screens and sounds, the
// interface-off mode, and retry / next level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "flow/flow_fixture.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "support/cases.hpp"

namespace crowdhop::flow_test {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

using engine::AudioCommand;
using FlowLevel = FlowFixture;

// The checks run in three stages: right after start, after the first frame, and after the first
// press. A step that moves from one stage to another in the controller breaks the matching block
// here.
TEST_F(FlowLevel, AttemptStartsPausedAndReportsItsStart) {
  // Leftovers of an earlier attempt, which the new one must reset.
  makeEngine();
  SceneManagement::totalScore = 9;
  SceneManagement::toogleVictoryCanvas = true;
  SceneManagement::toogleGameOverCanvas = true;
  eng().time().setTimeScale(1.05f);
  KeepVariables::level = 1;
  eng().start(kGameIndex);

  // Nothing has run a frame yet, so the label, the score reset and the pause must already be in
  // place when start returns. The result flags, the canvases and the start report are checked only
  // after a frame.
  EXPECT_EQ(at.levelText->text, "LEVEL 1");
  EXPECT_EQ(SceneManagement::totalScore, 0);
  EXPECT_EQ(eng().time().timeScale(), 0.0f);
  EXPECT_TRUE(at.ctrl->playOnceBGM);
  EXPECT_TRUE(at.ctrl->cekOnce);

  frame();
  EXPECT_FALSE(SceneManagement::toogleVictoryCanvas);
  EXPECT_FALSE(SceneManagement::toogleGameOverCanvas);
  EXPECT_FALSE(at.victoryCanvas->activeSelf());
  EXPECT_FALSE(at.gameOverCanvas->activeSelf());
  EXPECT_FALSE(at.confetti->activeSelf());
  EXPECT_TRUE(at.gameCanvas->activeSelf());
  EXPECT_EQ(at.scoreText->text, "0");
  EXPECT_EQ(at.ctrl->audioSource, at.ctrlEmitter);
  EXPECT_TRUE(at.ctrl->audioPlay);
  EXPECT_EQ(at.ctrl->currentSceneIndex, kGameIndex);
  EXPECT_EQ(eng().log().lines(), std::vector<std::string>{"Start Level Log 1"});
  ASSERT_EQ(analytics_->events.size(), 1u);
  EXPECT_EQ(analytics_->events[0].name, "gameStarted");
  EXPECT_EQ(analytics_->events[0].level, "1");

  // Nothing runs until the first press.
  const double gameTime = eng().time().time();
  // Game time must stay exactly equal, not just close: at time scale 0 each of the thirty frames
  // adds nothing.
  frames(30);
  EXPECT_EQ(eng().time().time(), gameTime);
  press();
  EXPECT_FLOAT_EQ(eng().time().timeScale(), 1.05f);
  EXPECT_TRUE(BounceMovement::canMove);
}

TEST_F(FlowLevel, ScoreLabelFollowsTheScore) {
  // Forty live balls keep a score of 17 well short of a victory, so the label is read during
  // ordinary play.
  opt.balls = 40;
  startGame();
  frame();
  press();
  SceneManagement::totalScore = 17;
  frame();
  EXPECT_EQ(at.scoreText->text, "17");
}

// Which attempts of a run show the tutorial overlay.
TEST_F(FlowLevel, TutorialOnlyInTheFirstAttemptOfARunAtLevelOne) {
  struct Case {
    const char* name;
    int32_t level;
    int resultsBefore;  // 0 none, 1 victory, 2 game over
    bool visible;
  };
  const Case cases[] = {
      {"first attempt at level 1", 1, 0, true},   {"first attempt at level 0", 0, 0, true},
      {"first attempt at level 2", 2, 0, false},  {"level 1 after a victory", 1, 1, false},
      {"level 1 after a game over", 1, 2, false},
  };
  // Each case begins with a new engine and a first attempt. The cases with an earlier result then
  // play that attempt to its end and judge the retry instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeEngine();
    KeepVariables::level = c.level;
    eng().start(kGameIndex);
    frame();
    if (c.resultsBefore != 0) {
      // The first attempt has to show the overlay, or its absence after the retry would prove
      // nothing.
      ASSERT_TRUE(at.tutorial->activeSelf());
      press();
      if (c.resultsBefore == 1)
        win();
      else
        fall();
      frames(5);  // a result routine starts
      at.ctrl->Retry();
      // Retry only asks for the reload: one frame builds the new scene and the next runs its first
      // steps, which settle whether the overlay shows.
      frames(2);
    }
    EXPECT_EQ(at.tutorial->activeSelf(), c.visible);
    frames(10);
    EXPECT_EQ(at.tutorial->activeSelf(), c.visible) << "only a press hides it";
    press();
    EXPECT_FALSE(at.tutorial->activeSelf());
  }
}

TEST_F(FlowLevel, AppRestartShowsTheTutorialAgain) {
  startGame();
  frame();
  press();
  fall();
  frames(5);
  // A result uses up the tutorial for the rest of the run, which is why a retry at level 1 does
  // not show it.
  EXPECT_FALSE(KeepVariables::justOnce);
  // The flag is static and outlives the engine within this test process, so a new start has to set
  // it back to true itself.
  startGame();
  frame();
  EXPECT_TRUE(KeepVariables::justOnce);
  EXPECT_TRUE(at.tutorial->activeSelf());
}

TEST_F(FlowLevel, VictoryNeedsAsManyCountedBallsAsLiveOnes) {
  struct Case {
    int balls;
    int32_t score;
    bool victory;
    bool gameOver;
  };
  // With live balls left, the score has to reach their number: 11 of 12 decides nothing, 12 of 12
  // wins, and 5 against 3 wins too because more is enough. With no live balls the attempt is lost
  // whatever the score, even at 50, and a lone ball with score 0 plays on.
  const Case cases[] = {
      {12, 11, false, false}, {12, 12, true, false}, {3, 5, true, false},
      {0, 0, false, true},    {0, 50, false, true},  {1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.balls << " balls, score " << c.score);
    opt.balls = c.balls;
    startGame();
    frame();
    press();
    SceneManagement::totalScore = c.score;
    frame();
    EXPECT_EQ(SceneManagement::toogleVictoryCanvas, c.victory);
    EXPECT_EQ(SceneManagement::toogleGameOverCanvas, c.gameOver);
    // Only a game over stops the camera from following; a victory leaves it running.
    EXPECT_EQ(CameraMove::stopFollow, c.gameOver);
  }
}

TEST_F(FlowLevel, EmptyingTheCrowdReplacesAVictory) {
  startGame();
  frame();
  press();
  win();
  frame();
  ASSERT_TRUE(SceneManagement::toogleVictoryCanvas);
  // The victory flag is already set here, so this shows that the crowd is still checked after a
  // win and that an empty one clears that flag as it sets the other.
  BallList::staticBallList->clear();
  frame();
  EXPECT_FALSE(SceneManagement::toogleVictoryCanvas);
  EXPECT_TRUE(SceneManagement::toogleGameOverCanvas);
}

// Every physics step after the result starts another result routine, so the report and the sound
// need a guard of their own. The test first proves that several routines are waiting, then lets
// time pass and counts what they left behind.
TEST_F(FlowLevel, FinishReportAndResultSoundOncePerAttempt) {
  for (bool victory : {true, false}) {
    SCOPED_TRACE(victory ? "victory" : "game over");
    makeEngine();
    KeepVariables::level = 3;
    opt.balls = 4;
    eng().start(kGameIndex);
    frame();
    press();
    long long steps = 0;
    // The listener holds a reference to the local counter, so this engine must not run a physics
    // step once the loop body has ended.
    eng().setPhysicsStepListener([&steps] { ++steps; });
    if (victory) {
      SceneManagement::totalScore = 6;
      frame();  // the frame step decides
    } else {
      fall();  // seen by the next physics step
    }
    // The physics steps of the deciding frame ran before the victory was flagged and started no
    // routine. Counting from zero here makes the steps equal the waiting routines exactly.
    steps = 0;
    // These frames must add up to less than the quarter second a victory waits, or some routines
    // would already have finished and the two counts would differ.
    frames(8);
    // A routine per physics step, none finished yet.
    EXPECT_GT(steps, 4);
    EXPECT_EQ(static_cast<long long>(eng().routines().waitingCount()), steps);

    // This is well past both result delays, so a second report or sound would have shown up by
    // now.
    runSeconds(3.0);
    const std::string finish = victory ? "log finish True" : "log finish False";
    EXPECT_EQ(countLines(finish), 1);
    EXPECT_EQ(countLines(victory ? "log finish False" : "log finish True"), 0);
    auto finished = events("gameFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].levelComplete, victory);
    // The victory case has four balls and a score of 6, so a report that sent the number of balls
    // instead of the score would fail.
    EXPECT_EQ(finished[0].score, victory ? 6.0f : 0.0f);
    EXPECT_EQ(finished[0].level, "3");
    EXPECT_EQ(at.ctrl->isUserCompleteLevel, victory);

    const engine::AudioClip* clip = victory ? &victoryClip : &gameOverClip;
    // The first count covers all clips and the second just the expected one. Both being 1 rules
    // out a repeat as well as the other result's sound.
    EXPECT_EQ(countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot), 1);
    EXPECT_EQ(countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot, clip), 1);
    for (const auto& cmd : eng().audio().pending())
      if (cmd.emitter == at.ctrlEmitter) {
        EXPECT_EQ(cmd.volume, opt.audioClipsVolume);
      }
    EXPECT_FALSE(at.ctrl->audioPlay);
  }
}

TEST_F(FlowLevel, VictoryScreenAfterAQuarterSecondWhileTimeRuns) {
  startGame();
  frame();
  press();
  win();
  frame();
  ASSERT_TRUE(SceneManagement::toogleVictoryCanvas);
  // The delay is measured in game time from the end of the frame that set the flag. The loop gives
  // up after two game seconds, and the checks below then fail.
  const double flagged = eng().time().time();
  while (!at.confetti->activeSelf() && eng().time().time() < flagged + 2.0) frame();

  const double shownAfter = eng().time().time() - flagged;
  EXPECT_GE(shownAfter, 0.25);
  // The upper bound allows three frames, scaled by the running speed of 1.05, because the routine
  // starts on a physics step and can finish only when a later frame runs.
  EXPECT_LE(shownAfter, 0.25 + 3 * kFrame * 1.05);
  EXPECT_TRUE(at.victoryCanvas->activeSelf());
  EXPECT_FALSE(at.levelText->object().activeSelf());
  EXPECT_FALSE(at.gameOverCanvas->activeSelf());
  const auto* fx = at.confetti->getComponent<engine::ParticleEffect>();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_FALSE(KeepVariables::justOnce);
  runSeconds(2.0);
  EXPECT_FLOAT_EQ(eng().time().timeScale(), 1.05f);
  EXPECT_EQ(builds_, 1) << "a victory waits for a button";
}

// The first routine to finish sets the time scale to 0, which also freezes the routines started
// after it. A press lets time run again, and the next routine that comes due pauses it once more.
TEST_F(FlowLevel, GameOverPausesAndAPressResumesUntilTheNextRoutinePausesAgain) {
  startGame();
  frame();
  press();
  fall();
  frame();
  const double flagged = eng().time().time();
  // The limit of 200 frames turns a pause that never comes into a failed assertion instead of an
  // endless loop.
  int guard = 0;
  while (eng().time().timeScale() != 0.0f && ++guard < 200) frame();
  ASSERT_EQ(eng().time().timeScale(), 0.0f);
  EXPECT_GE(eng().time().time() - flagged, 0.5);
  EXPECT_TRUE(at.gameOverCanvas->activeSelf());
  EXPECT_FALSE(at.levelText->object().activeSelf());
  EXPECT_FALSE(at.victoryCanvas->activeSelf());
  EXPECT_FALSE(BGM::playAudio);
  const size_t waiting = eng().routines().waitingCount();
  EXPECT_GT(waiting, 0u) << "later game-over routines stay suspended";
  frames(20);
  // While paused, no wait gets shorter and no physics step starts another routine, so the count
  // can neither fall nor grow.
  EXPECT_EQ(eng().routines().waitingCount(), waiting);

  long long steps = 0;
  eng().setPhysicsStepListener([&steps] { ++steps; });
  press();
  EXPECT_FLOAT_EQ(eng().time().timeScale(), 1.05f);
  EXPECT_FALSE(BGM::playAudio) << "the music request belongs to the first press";
  // A long frame: physics steps run (each starting one more routine) before the next waiting
  // routine is due.
  frame(false, 0.1);
  // The frame of 0.1 s at scale 1.05 gives 0.105 s of game time; with a step of 0.02 s that makes
  // five steps.
  EXPECT_GE(steps, 5);
  EXPECT_EQ(eng().time().timeScale(), 0.0f);
  EXPECT_TRUE(at.gameOverCanvas->activeSelf());
  // The second pause comes from another routine of the same attempt, so it must not report or play
  // the sound again.
  EXPECT_EQ(countLines("log finish False"), 1);
  EXPECT_EQ(countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot), 1);
  EXPECT_EQ(builds_, 1) << "a game over waits for the retry button";
}

TEST_F(FlowLevel, MusicRequestOnTheFirstPressOnly) {
  startGame();
  frame();
  BGM::playAudio = false;
  press();
  EXPECT_FALSE(at.ctrl->playOnceBGM);
  // The baseline is taken after the first press, so any music command added by the five later
  // presses shows as a difference.
  const long long plays = countAudio(at.music, AudioCommand::Kind::Play);
  for (int i = 0; i < 5; ++i) {
    // The flag is cleared before every press, so a request made by any single one of them would be
    // seen.
    BGM::playAudio = false;
    press();
    EXPECT_FALSE(BGM::playAudio);
  }
  EXPECT_EQ(countAudio(at.music, AudioCommand::Kind::Play), plays);

  at.ctrl->Retry();
  frames(2);
  EXPECT_TRUE(at.ctrl->playOnceBGM) << "every attempt makes its own request";
}

TEST_F(FlowLevel, InterfaceOffVictoryNeverEndsTheAttempt) {
  opt.toogleOffUI = true;
  startGame();
  frame();
  EXPECT_FALSE(at.gameCanvas->activeSelf());
  EXPECT_FALSE(at.victoryCanvas->activeSelf());
  EXPECT_FALSE(at.gameOverCanvas->activeSelf());
  press();
  win();
  // Five seconds is far beyond the quarter-second delay, so a reload or a pause set off by the
  // victory would have happened by now.
  runSeconds(5.0);
  EXPECT_EQ(builds_, 1);
  // The confetti and the sound belong to the victory itself and still come; only the screen is
  // left out, and the level label stays because no screen replaces it.
  EXPECT_TRUE(at.confetti->activeSelf());
  EXPECT_FALSE(at.victoryCanvas->activeSelf());
  EXPECT_TRUE(at.levelText->object().activeSelf());
  EXPECT_EQ(countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot, &victoryClip), 1);
  EXPECT_FLOAT_EQ(eng().time().timeScale(), 1.05f);
}

// The reload comes after the usual half second plus delayDuration, all in game time: a delay of
// 0.4 gives 0.9 s and one of 1.5 gives 2 s.
TEST_F(FlowLevel, InterfaceOffGameOverRetriesByItselfWithoutPausing) {
  for (float delay : {0.0f, 0.4f, 1.5f}) {
    SCOPED_TRACE(delay);
    opt.toogleOffUI = true;
    opt.delayDuration = delay;
    makeEngine();
    KeepVariables::level = 2;
    eng().start(kGameIndex);
    frame();
    press();
    fall();
    frame();
    const double flagged = eng().time().time();
    const int builds = builds_;
    int guard = 0;
    long long sounds = 0;
    while (builds_ == builds && ++guard < 600) {
      EXPECT_GT(eng().time().timeScale(), 0.0f) << "never paused";
      EXPECT_FALSE(at.gameOverCanvas->activeSelf());
      // Sounds are counted before each frame because the frame that reloads refills the fixture's
      // pointers, and the emitter would then be the new attempt's, not the one that played.
      sounds = countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot, &gameOverClip);
      frame();
    }
    EXPECT_EQ(sounds, 1) << "the game-over sound still plays";
    ASSERT_EQ(builds_, builds + 1);
    const double took = eng().time().time() - flagged;
    const double expected = 0.5 + static_cast<double>(delay);
    EXPECT_GE(took, expected);
    EXPECT_LE(took, expected + 4 * kFrame * 1.05);
    EXPECT_TRUE(CameraMove::stopFollow);
    EXPECT_EQ(KeepVariables::level, 2);
    // The scene has been rebuilt but has not run a frame, so only the first attempt has logged its
    // start.
    EXPECT_EQ(countLines("Start Level Log 2"), 1);
    frame();
    EXPECT_EQ(countLines("Start Level Log 2"), 2) << "the same level again";
  }
}

struct NextLevelCase {
  const char* name;
  int32_t level;  // stored at the start
  int32_t next;   // stored and played after Next Level
};

class FlowNextLevel : public FlowFixture, public ::testing::WithParamInterface<NextLevelCase> {};

// Next Level stores the level after the one played once (two presses in one frame, a two-finger
// tap, store it once and skip nothing), reloads, shows it, and a restart continues there.
TEST_P(FlowNextLevel, StoresTheNextLevelOnceAndPlaysIt) {
  const NextLevelCase& c = GetParam();
  TempDir dir;
  // This first engine only writes the starting level into the folder; the app started next reads
  // it from there.
  makeEngine(dir.str());
  eng().settings().setInt("level", c.level);
  startApp(dir.str());
  frame();
  press();
  win();
  runSeconds(0.5);
  ASSERT_TRUE(at.victoryCanvas->activeSelf());
  EXPECT_EQ(eng().settings().getInt("level", 0), c.level) << "a win alone stores nothing";
  // Set by hand so that the check after the button calls can see it being cleared.
  KeepVariables::keepPlatform = true;
  at.ctrl->NextLevel();
  // From level 1 a second store would give 3 instead of 2. The retry after it must not undo the
  // stored level or cause another reload.
  at.ctrl->NextLevel();
  at.ctrl->Retry();
  EXPECT_FALSE(KeepVariables::keepPlatform);
  EXPECT_EQ(eng().settings().getInt("level", 0), c.next);
  EXPECT_EQ(KeepVariables::level, c.next);
  frame();
  EXPECT_EQ(builds_, 2);
  EXPECT_EQ(at.levelText->text, "LEVEL " + std::to_string(c.next));
  EXPECT_EQ(eng().time().timeScale(), 0.0f);
  frame();
  EXPECT_TRUE(at.levelText->object().activeSelf());
  EXPECT_FALSE(at.victoryCanvas->activeSelf());
  EXPECT_FALSE(at.tutorial->activeSelf());
  EXPECT_EQ(eng().log().lines().back(), "Start Level Log " + std::to_string(c.next));
  auto started = events("gameStarted");
  ASSERT_EQ(started.size(), 2u);
  // The first event belongs to the attempt that was won; the second must already carry the new
  // level.
  EXPECT_EQ(started[1].level, std::to_string(c.next));

  startApp(dir.str());  // a new run of the app on the same data
  frame();
  EXPECT_EQ(KeepVariables::level, c.next);
  EXPECT_EQ(at.levelText->text, "LEVEL " + std::to_string(c.next));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FlowNextLevel,
    ::testing::Values(NextLevelCase{"FromOne", 1, 2}, NextLevelCase{"FromThree", 3, 4},
                      NextLevelCase{"FromZero", 0, 1},
                      // The last whole number stays where it is instead of wrapping round.
                      NextLevelCase{"FromTheTop", INT32_MAX, INT32_MAX}),
    CaseName());

TEST_F(FlowLevel, ResultButtonsReloadTheSceneOfTheAttempt) {
  startGame();
  frame();
  press();
  fall();
  runSeconds(1.0);
  ASSERT_TRUE(at.gameOverCanvas->activeSelf());
  KeepVariables::keepPlatform = true;
  at.ctrl->Retry();
  EXPECT_FALSE(KeepVariables::keepPlatform);
  // Retry came first and wins: the level stays 1, and no level is written to the settings at all.
  at.ctrl->NextLevel();  // a second finger on another button in the same frame
  EXPECT_EQ(KeepVariables::level, 1);
  EXPECT_FALSE(eng().settings().hasKey("level"));
  frame();
  EXPECT_EQ(builds_, 2);
  EXPECT_EQ(eng().scenes().activeSceneIndex(), kGameIndex);
  EXPECT_EQ(eng().time().timeScale(), 0.0f);
  // The result flags are static and survive the reload, so the new attempt must clear them in its
  // first frame or it would begin as already lost.
  frame();
  EXPECT_FALSE(SceneManagement::toogleGameOverCanvas);
  EXPECT_FALSE(at.gameOverCanvas->activeSelf());
  EXPECT_EQ(eng().routines().waitingCount(), 0u) << "the old attempt's routines ended with it";
}

// A controller whose scene data is missing must still run an attempt to its end.
TEST_F(FlowLevel, MissingSceneDataIsSkipped) {
  struct Case {
    const char* name;
    bool references;
    int clips;
    bool crowd;
  };
  const Case cases[] = {
      {"no screens or labels", false, 2, true},
      {"one result sound", true, 1, true},
      {"no result sounds", true, 0, true},
      {"no crowd list yet", true, 2, false},
  };
  for (const Case& c : cases) {
    for (bool victory : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (victory ? ", victory" : ", game over"));
      // Options are reset for every run so that what one case leaves out does not carry over into
      // the next.
      opt = {};
      opt.sceneReferences = c.references;
      opt.clipCount = c.clips;
      opt.withCrowd = c.crowd;
      startGame();
      frame();
      press();
      if (victory)
        win();
      else
        fall();
      runSeconds(1.5);
      // The sum accepts either result on purpose: without a crowd list the crowd counts as empty,
      // so even the winning run can end as a game over. What matters is that exactly one report is
      // made.
      EXPECT_EQ(countLines("log finish True") + countLines("log finish False"), 1);
      // The flag is cleared even when there is no clip to play, so a missing sound is not tried
      // again.
      EXPECT_FALSE(at.ctrl->audioPlay);
      // The victory sound is the first clip and the game-over sound the second. With one clip a
      // victory plays 1 sound and a game over 0; with none, both play 0.
      const long long expectedSounds = (victory ? c.clips >= 1 : c.clips >= 2) ? 1 : 0;
      EXPECT_EQ(countAudio(at.ctrlEmitter, AudioCommand::Kind::OneShot), expectedSounds);
    }
  }
}

TEST_F(FlowLevel, NoCrowdListCountsAsAnEmptyCrowd) {
  opt.withCrowd = false;
  startGame();
  // A score of 3 is more than zero balls, so comparing the two alone would give a victory; the
  // empty crowd has to be ruled out first. No press is made, so the result is decided while the
  // game is still paused.
  SceneManagement::totalScore = 3;
  frame();
  EXPECT_TRUE(SceneManagement::toogleGameOverCanvas);
  EXPECT_FALSE(SceneManagement::toogleVictoryCanvas);
}

}  // namespace
}  // namespace crowdhop::flow_test
