// BallList: the crowd list holder.
#include "crowd/ball_list.hpp"

namespace crowdhop {

void BallList::constructClass() { staticBallList = nullptr; }

}  // namespace crowdhop
