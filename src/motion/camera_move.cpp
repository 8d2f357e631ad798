// CameraMove: the follow camera.
#include "motion/camera_move.hpp"

namespace crowdhop {

void CameraMove::constructClass() { stopFollow = false; }

}  // namespace crowdhop
