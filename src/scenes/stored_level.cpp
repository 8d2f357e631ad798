// The stored level, under the progress object's own key.
#include "scenes/stored_level.hpp"

#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"

namespace crowdhop::scenes {

void setStoredLevel(engine::Engine& engine, int32_t level) {
  engine.settings().setInt(KeepVariables::kLevelKey, level);
}

}  // namespace crowdhop::scenes
