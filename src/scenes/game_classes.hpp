// Class construction of every game component class: the start values of their class-wide
// fields. The engine runs these once at start, so every Engine (and every test) begins from the
// app-start values.
#pragma once

#include <vector>

namespace crowdhop::scenes {

std::vector<void (*)()> gameClassConstructors();
void constructGameClasses();

}  // namespace crowdhop::scenes
