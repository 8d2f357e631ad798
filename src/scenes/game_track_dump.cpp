// The track dump of any level and seed, which the app and the page ask of the game.
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "level/platform_generator.hpp"
#include "level/track_dump.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {

std::string Game::dumpTrack(int32_t level, uint64_t seed, std::string& error,
                            const std::function<void(std::string_view)>& logLine) const {
  engine::EngineConfig cfg;
  cfg.seed = seed;
  cfg.classConstructors = gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  if (logLine) engine.log().setLineSink(logLine);
  install(engine);
  KeepVariables::level = level;
  // Only the creation steps run: the track stands as GenerateLevel left it.
  engine.start(kGameScene);
  engine::SceneObject* genObj = engine.scene().find("PlatformGenerator");
  const PlatformGenerator* gen = genObj ? genObj->getComponent<PlatformGenerator>() : nullptr;
  if (!gen) {
    error = "the game scene has no track generator";
    return {};
  }
  return dumpTrackJson(level, seed, *gen, assets().platform);
}

}  // namespace crowdhop::scenes
