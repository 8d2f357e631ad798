// Tests of the crowd list holder: the class-wide list is the holder's own list object, shared,
// and the holder mirrors whatever list the class-wide field holds.
#include "crowd/ball_list.hpp"

#include <gtest/gtest.h>

#include "crowd/crowd_fixture.hpp"

namespace crowdhop::crowd_test {
namespace {

TEST(BallListTest, FirstFrameSharesTheHoldersList) {
  CrowdWorld w;
  w.crowd(2, {0.0f, 6.0f, 0.0f});
  EXPECT_FALSE(BallList::staticBallList);
  w.frame();
  ASSERT_EQ(BallList::staticBallList, w.holder->ballList);
  BallList::staticBallList->pop_back();
  EXPECT_EQ(w.holder->ballList->size(), 1u);
}

TEST(BallListTest, FrameStepMirrorsTheCrowdList) {
  CrowdWorld w;
  w.frame();
  ObjectList other = newList<SceneObject*>();
  BallList::staticBallList = other;
  w.frame();
  EXPECT_EQ(w.holder->ballList, other);
}

}  // namespace
}  // namespace crowdhop::crowd_test
