// PlatformGenerator: track layout and gate values.
#include "level/platform_generator.hpp"

namespace crowdhop {

void PlatformGenerator::constructClass() {
  lastHalfPlatform = 0;
  totalPlatform = 0;
}

}  // namespace crowdhop
