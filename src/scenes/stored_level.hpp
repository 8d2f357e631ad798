// The level the next start of the game plays, as the progress store holds it: tools that start the
// game at a chosen level (--level, the track picture) set it on an engine whose store is in memory.
#pragma once

#include <cstdint>

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::scenes {

void setStoredLevel(engine::Engine& engine, int32_t level);

}  // namespace crowdhop::scenes
