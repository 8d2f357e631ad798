// KeepVariables: boot, the stored level, and the progress object's lifetime.
#include "flow/keep_variables.hpp"

#include <string>

#include "engine/engine.hpp"

namespace crowdhop {

void KeepVariables::constructClass() {
  instance = nullptr;
  justOnce = true;
  justOnceObstacle = true;
  level = 1;
  keepPlatform = false;
  savedPlatformList = newList<engine::SceneObject*>();
  savedPlatformGameObjectList = newList<engine::SceneObject*>();
}

void KeepVariables::onCreate() {
  engine::Settings& settings = engine().settings();
  level = settings.getInt(kLevelKey, 1);
  // A store that reads well but holds no playable level is damage too: it is kept aside with a
  // warning instead of being played as "LEVEL -5" or silently replaced. A checksummed store
  // without a level is the game's own (a sound choice made before the first win).
  if (settings.readStoredFile() && !settings.hasKey(kLevelKey) && !settings.storedWithChecksum()) {
    settings.setAside("it holds no level");
    level = 1;
  } else if (level < 1) {
    settings.setAside("its level " + std::to_string(level) + " is below 1");
    level = 1;
  }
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
