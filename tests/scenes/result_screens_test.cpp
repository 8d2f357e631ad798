// The result screens of the real game scene: what their panels say, both buttons of the victory
// screen, and the progress bar along the top.
#include <gtest/gtest.h>

#include "crowd/ball_list.hpp"
#include "flow/keep_variables.hpp"
#include "flow/level_progress.hpp"
#include "flow/result_summary.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

std::string textOf(GameFixture& g, const std::string& canvas, const std::string& element) {
  engine::SceneObject* c = g.find(canvas);
  if (!c) return "<no " + canvas + ">";
  for (size_t i = 0; i < c->childCount(); ++i) {
    engine::SceneObject* o = c->child(i);
    if (o->name() == element)
      if (auto* t = o->getComponent<engine::TextLabel>()) return t->text;
  }
  return "<no " + element + ">";
}

float barFill(GameFixture& g) {
  return g.find("ProgressFill")->getComponent<engine::ScreenElement>()->size.x;
}

// A finger that goes down and drags far to one side: the leader leaves the track.
void steerOffTheTrack(GameFixture& g) {
  engine::InputFrame press;
  press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
  g.frame(press);
  engine::InputFrame drag;
  drag.touches.push_back({0, engine::TouchPhase::Moved, {270 + 50 * 12, 300}});
  for (int f = 0; f < 60 * 10 && !g.resultShown("GameOverCanvas"); ++f) g.frame(drag);
}

TEST(ResultScreens, VictoryShowsLevelAndBallsSavedAndOffersNextLevelAndRetry) {
  struct Case {
    const char* button;
    int levelAfter;
    int storedAfter;  // only Next Level stores (0: nothing stored)
  };
  for (const Case c : {Case{"NextLevelButton", 2, 2}, Case{"VictoryRetryButton", 1, 0}}) {
    SCOPED_TRACE(c.button);
    GameFixture g(7);
    headless::AutoplayBot bot;
    ASSERT_TRUE(g.playUntilShown(bot, "VictoryCanvas"));
    EXPECT_EQ(textOf(g, "VictoryCanvas", "ResultLevel"), "LEVEL 1");
    EXPECT_EQ(textOf(g, "VictoryCanvas", "ResultScore"),
              ResultSummary::savedText(SceneManagement::totalScore));
    EXPECT_GE(SceneManagement::totalScore, 1);
    EXPECT_EQ(barFill(g), 900.0f);  // the whole track
    ASSERT_TRUE(g.shown(c.button));

    const size_t linesBefore = g.engine->log().lines().size();
    g.click(c.button);
    g.frame();
    EXPECT_EQ(KeepVariables::level, c.levelAfter);
    EXPECT_EQ(g.engine->settings().getInt("level", 0), c.storedAfter);
    EXPECT_FALSE(g.shown("VictoryCanvas"));  // a new attempt, waiting for its first press
    EXPECT_EQ(g.engine->time().timeScale(), 0.0f);
    EXPECT_EQ(barFill(g), 0.0f);
    const auto& lines = g.engine->log().lines();
    ASSERT_GT(lines.size(), linesBefore);
    EXPECT_EQ(lines.back(), "Start Level Log " + std::to_string(c.levelAfter));
  }
}

TEST(ResultScreens, GameOverShowsHowFarTheLeaderGotAndRetryReplaysTheLevel) {
  GameFixture g(7);
  g.frame();
  g.frame();
  steerOffTheTrack(g);
  ASSERT_TRUE(g.resultShown("GameOverCanvas"));
  EXPECT_FALSE(g.shown("VictoryRetryButton"));
  EXPECT_EQ(textOf(g, "GameOverCanvas", "ResultLevel"), "LEVEL 1");
  EXPECT_EQ(textOf(g, "GameOverCanvas", "ResultScore"), "0 BALLS SAVED");
  const auto* progress = g.find("LevelProgress")->getComponent<LevelProgress>();
  EXPECT_LT(progress->best(), 0.5f);
  EXPECT_EQ(textOf(g, "GameOverCanvas", "ResultReach"), ResultSummary::reachText(progress->best()));
  // The fall after the game over is no progress: the reach stays put while the leader drops.
  const float best = progress->best();
  for (int f = 0; f < 30; ++f) g.frame();
  EXPECT_EQ(progress->best(), best);

  g.click("RetryButton");
  g.frame();
  EXPECT_FALSE(g.shown("GameOverCanvas"));
  EXPECT_EQ(KeepVariables::level, 1);
  EXPECT_EQ(g.engine->log().lines().back(), "Start Level Log 1");
}

TEST(ResultScreens, TheProgressBarGrowsWithTheLeaderAndNeverShrinks) {
  GameFixture g(7);
  headless::AutoplayBot bot;
  float last = 0.0f;
  bool grew = false;
  for (int f = 0; f < 60 * 20 && !SceneManagement::toogleVictoryCanvas; ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    const float w = barFill(g);
    EXPECT_GE(w, last);
    grew = grew || w > last;
    last = w;
  }
  EXPECT_TRUE(grew);
  EXPECT_GT(last, 0.0f);
}

TEST(ResultScreens, SummaryTexts) {
  EXPECT_EQ(ResultSummary::levelText(12), "LEVEL 12");
  EXPECT_EQ(ResultSummary::savedText(1), "1 BALL SAVED");
  EXPECT_EQ(ResultSummary::savedText(0), "0 BALLS SAVED");
  EXPECT_EQ(ResultSummary::savedText(2880), "2880 BALLS SAVED");
  // Rounded down: short of the finish never reads 100%.
  EXPECT_EQ(ResultSummary::reachText(0.999f), "99% OF THE TRACK");
  EXPECT_EQ(ResultSummary::reachText(1.0f), "100% OF THE TRACK");
  EXPECT_EQ(ResultSummary::reachText(-0.2f), "0% OF THE TRACK");
}

}  // namespace
}  // namespace crowdhop::scenes
