// The game probe against the real game scene: it reports what the game's own objects and flow
// hold, through a whole attempt to each result screen.
#include "scenes/game_probe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "flow/keep_variables.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

std::vector<std::string> buttonNames(const GameProbe& probe) {
  std::vector<std::string> names;
  for (const ResultButton& b : probe.resultButtons()) names.emplace_back(b.name);
  return names;
}

// What the probe says must be what the scene holds.
void expectMatchesTheGame(GameFixture& g, const GameProbe& probe) {
  const engine::Vec3 at = g.leader().position();
  EXPECT_EQ(probe.leaderPosition().x, at.x);
  EXPECT_EQ(probe.leaderPosition().y, at.y);
  EXPECT_EQ(probe.leaderPosition().z, at.z);
  EXPECT_EQ(probe.crowdSize(), BallList::staticBallList ? BallList::staticBallList->size() : 0u);
  EXPECT_EQ(probe.score(), SceneManagement::totalScore);
  EXPECT_EQ(probe.level(), KeepVariables::level);
  EXPECT_EQ(probe.timeScale(), g.engine->time().timeScale());
  EXPECT_EQ(probe.victory(), SceneManagement::toogleVictoryCanvas);
  EXPECT_EQ(probe.gameOver(), SceneManagement::toogleGameOverCanvas);
}

TEST(GameProbe, FollowsThePlayFromTheBootSceneToTheVictoryScreen) {
  GameFixture g(7);
  const GameProbe probe(*g.engine);
  EXPECT_FALSE(probe.inGame());
  EXPECT_EQ(probe.shownScreen(), ResultScreen::None);
  EXPECT_TRUE(probe.resultButtons().empty());

  for (int f = 0; f < 30; ++f) g.frame();
  ASSERT_TRUE(probe.inGame());
  expectMatchesTheGame(g, probe);
  EXPECT_EQ(probe.crowdSize(), static_cast<size_t>(g.game.values().startBalls));
  EXPECT_EQ(probe.levelLabel(), "LEVEL 1");
  EXPECT_FALSE(probe.hasResult());
  EXPECT_EQ(probe.shownScreen(), ResultScreen::None);
  EXPECT_TRUE(probe.resultButtons().empty());

  // The target is the track entry the leader aims at, with its gate's value.
  const std::optional<ProbedTarget> target = probe.leaderTarget();
  ASSERT_TRUE(target.has_value());
  const int32_t next = g.leader().getComponent<BounceMovement>()->nextTarget;
  engine::SceneObject* listed = (*BounceMovement::platformStaticList)[static_cast<size_t>(next)];
  EXPECT_EQ(target->listed.x, listed->position().x);
  ASSERT_TRUE(target->listed.multiplier.has_value());
  EXPECT_EQ(*target->listed.multiplier, listed->getComponent<SpawnBallOnCollision>()->multiplier);

  headless::AutoplayBot bot;
  ASSERT_TRUE(g.playUntilShown(bot, "VictoryCanvas"));
  expectMatchesTheGame(g, probe);
  EXPECT_TRUE(probe.victory());
  EXPECT_EQ(probe.shownScreen(), ResultScreen::Victory);
  EXPECT_EQ(buttonNames(probe),
            (std::vector<std::string>{"NextLevelButton", "VictoryRetryButton"}));
  for (const ResultButton& b : probe.resultButtons())
    EXPECT_EQ(b.element, g.find(b.name)->getComponent<engine::ScreenElement>());

  // Next Level loads the scene again: the probe finds the new scene's objects.
  g.click("NextLevelButton");
  for (int f = 0; f < 30; ++f) g.frame();
  expectMatchesTheGame(g, probe);
  EXPECT_EQ(probe.level(), 2);
  EXPECT_EQ(probe.levelLabel(), "LEVEL 2");
  EXPECT_EQ(probe.shownScreen(), ResultScreen::None);
}

TEST(GameProbe, NamesTheGameOverScreenAndItsOneButton) {
  GameFixture g(3);
  const GameProbe probe(*g.engine);
  for (int f = 0; f < 30; ++f) g.frame();
  // A finger dragged far to one side: the leader leaves the track.
  engine::InputFrame press;
  press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
  g.frame(press);
  engine::InputFrame drag;
  drag.touches.push_back({0, engine::TouchPhase::Moved, {270 + 50 * 12, 300}});
  for (int f = 0; f < 60 * 10 && !g.resultShown("GameOverCanvas"); ++f) g.frame(drag);
  ASSERT_TRUE(g.resultShown("GameOverCanvas"));
  expectMatchesTheGame(g, probe);
  EXPECT_TRUE(probe.gameOver());
  EXPECT_FALSE(probe.victory());
  EXPECT_EQ(probe.shownScreen(), ResultScreen::GameOver);
  EXPECT_EQ(buttonNames(probe), std::vector<std::string>{"RetryButton"});
  EXPECT_EQ(probe.levelLabel(), "");  // the result screen shows the level instead
}

// On a scene that is not the game's, the probe answers with nothing rather than failing.
TEST(GameProbe, AnEmptySceneHasNoLeaderScreenOrTarget) {
  engine::EngineConfig cfg;
  cfg.quietLog = true;
  cfg.classConstructors = gameClassConstructors();
  engine::Engine e(std::move(cfg));
  e.scenes().addScene(0, "empty", [](engine::Scene&) {});
  e.start(0);
  e.runFrame({}, 1.0 / 60.0);
  const GameProbe probe(e);
  EXPECT_FALSE(probe.inGame());
  EXPECT_EQ(probe.leaderPosition().x, 0.0f);
  EXPECT_EQ(probe.leaderPosition().y, 0.0f);
  EXPECT_EQ(probe.leaderPosition().z, 0.0f);
  EXPECT_EQ(probe.shownScreen(), ResultScreen::None);
  EXPECT_TRUE(probe.resultButtons().empty());
  EXPECT_FALSE(probe.leaderTarget().has_value());
  EXPECT_EQ(probe.levelLabel(), "");
}

}  // namespace
}  // namespace crowdhop::scenes
