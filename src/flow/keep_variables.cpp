// KeepVariables: boot, the stored level, and the progress object's lifetime.
#include "flow/keep_variables.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void KeepVariables::onCreate() {
  // Whatever whole number is stored is the level played, 0 and below included.
  level = engine().settings().getInt(kLevelKey, 1);
}

void KeepVariables::onFirstFrame() {
  if (instance != nullptr) {
    // Only the first progress object lives on; a second copy leaves the registered one alone.
    engine().scene().destroy(object());
  } else {
    instance = this;
    object().keepAcrossLoads();
  }
  engine().scenes().loadScene(kGameSceneIndex);
}

void KeepVariables::onFrame() {
  publicSavedPlatformList = savedPlatformList;
  publicSavedPlatformGameObjectList = savedPlatformGameObjectList;
}

void KeepVariables::Save() {
  engine().settings().setInt(kLevelKey, levelAfter(level));
}

}  // namespace crowdhop
