// Tests of the crowd list holder: the class-wide list is the holder's own list object, shared,
// and the holder mirrors whatever list the class-wide field holds.
#include "crowd/ball_list.hpp"

#include <gtest/gtest.h>

#include "support/game_world.hpp"

namespace crowdhop::crowd_test {
namespace {

using namespace testing;

TEST(BallListTest, FirstFrameSharesTheHoldersList) {
  GameWorld w({.crowdHolder = true});
  w.crowd(2, {0.0f, 6.0f, 0.0f});
  EXPECT_FALSE(BallList::staticBallList);
  w.frame();
  ASSERT_EQ(BallList::staticBallList, w.holder->ballList);
  BallList::staticBallList->pop_back();
  EXPECT_EQ(w.holder->ballList->size(), 1u);
}

TEST(BallListTest, FrameStepMirrorsTheCrowdList) {
  GameWorld w({.crowdHolder = true});
  w.frame();
  ObjectList other = newList<SceneObject*>();
  BallList::staticBallList = other;
  w.frame();
  EXPECT_EQ(w.holder->ballList, other);
}

}  // namespace
}  // namespace crowdhop::crowd_test
