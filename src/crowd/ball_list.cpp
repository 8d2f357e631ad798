// BallList: the crowd list holder.
#include "crowd/ball_list.hpp"

namespace crowdhop {

// The crowd list is the holder's own list object, shared, so gates that change the crowd through
// the class-wide field change what the holder sees too.
void BallList::onFirstFrame() {
  staticBallList = ballList;
}

void BallList::onFrame() {
  ballList = staticBallList;
}

}  // namespace crowdhop
