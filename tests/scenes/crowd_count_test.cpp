// The crowd's count over its front ball in the real game: it says the size of the crowd list,
// stands over the front ball, pops when a gate changes the number, and hands over to the
// finish's own counter; and it changes nothing of the play.
#include "crowd/crowd_count.hpp"

#include <gtest/gtest.h>

#include "crowd/ball_list.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

TEST(CrowdCount, SaysTheCrowdsSizeOverItsFrontBallAndPopsWhenItChanges) {
  GameFixture g(7);
  headless::AutoplayBot bot;
  engine::SceneObject* bubble = nullptr;
  size_t lastSize = 0;
  int changes = 0, popsSeen = 0, shownFrames = 0;
  bool handedOver = false;
  for (int f = 0; f < 60 * 60 && !SceneManagement::toogleVictoryCanvas; ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    if (!g.find("CrowdCount")) continue;
    bubble = g.find("Bubble");
    const ObjectList& crowd = BallList::staticBallList;
    if (!crowd || crowd->empty()) continue;
    const size_t n = crowd->size();
    if (SceneManagement::totalScore > 0) {
      EXPECT_FALSE(bubble->activeInHierarchy()) << "the finish counts the balls now";
      handedOver = true;
      continue;
    }
    ASSERT_TRUE(bubble->activeInHierarchy()) << "frame " << f;
    ++shownFrames;
    EXPECT_EQ(bubble->getComponent<engine::TextLabel>()->text, std::to_string(n));
    const engine::Vec3 over = bubble->position(), ball = crowd->front()->position();
    EXPECT_FLOAT_EQ(over.x, ball.x);
    EXPECT_FLOAT_EQ(over.z, ball.z);
    EXPECT_GT(over.y, ball.y + 1.0f);
    const float scale = bubble->localScale().x;
    if (lastSize != 0 && n != lastSize) {
      ++changes;
      EXPECT_FLOAT_EQ(scale, CrowdCount::popScale(0.0f)) << "a change pops at once";
      ++popsSeen;
    }
    if (lastSize == 0) {
      EXPECT_FLOAT_EQ(scale, 1.0f) << "the first number comes without a pop";
    }
    lastSize = n;
  }
  EXPECT_TRUE(SceneManagement::toogleVictoryCanvas) << "seed 7 wins level 1";
  EXPECT_GT(shownFrames, 100);
  EXPECT_GE(changes, 2) << "gates on the way multiply the crowd";
  EXPECT_EQ(popsSeen, changes);
  EXPECT_TRUE(handedOver);
}

TEST(CrowdCount, APopShrinksBackWithinItsTime) {
  EXPECT_GT(CrowdCount::popScale(0.0f), 1.3f);
  EXPECT_GT(CrowdCount::popScale(0.1f), CrowdCount::popScale(0.2f));
  EXPECT_FLOAT_EQ(CrowdCount::popScale(CrowdCount::kPopSeconds), 1.0f);
  EXPECT_FLOAT_EQ(CrowdCount::popScale(10.0f), 1.0f);
}

TEST(CrowdCount, HidesWhenTheCrowdIsGone) {
  GameFixture g(7);
  for (int f = 0; f < 5; ++f) g.frame();
  ASSERT_TRUE(g.shown("Bubble"));
  BallList::staticBallList->clear();
  g.frame();
  EXPECT_FALSE(g.shown("Bubble"));
}

}  // namespace
}  // namespace crowdhop::scenes
