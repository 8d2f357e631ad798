// The game scene's start platform and track generator.
#include "scenes/game_parts.hpp"

#include "level/platform_generator.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {

using engine::SceneObject;

SceneObject& buildStartPlatform(const GameParts& parts) {
  const GameAssets& a = parts.assets;
  // The start platform (track list entry 0), placed in the scene.
  SceneObject& start =
      parts.scene.instantiate(a.platform, {0.0f, 0.0f, kStartPlatformZ}, a.platform.rotation);
  start.setName("StartPlatform");

  return start;
}

void buildGenerator(const GameParts& parts) {
  const GameAssets& a = parts.assets;
  // The track generator.
  auto& gen = parts.scene.create("PlatformGenerator").addComponent<PlatformGenerator>();
  gen.platformPrefab = &a.platform;
  gen.finishPlatformPrefab = &a.finish;
}

}  // namespace crowdhop::scenes
