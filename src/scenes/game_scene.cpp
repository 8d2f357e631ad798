// The boot scene and the game scene, built in scene order from the game's parts.
#include "scenes/game_scene.hpp"

#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "scenes/game_parts.hpp"

namespace crowdhop::scenes {

using engine::Scene;
using engine::SceneObject;

Game::Game(DesignerValues values) : values_(values), assets_(std::make_unique<GameAssets>()) {
  buildTemplates(*assets_, values_);
}

void Game::install(engine::Engine& engine) const {
  setUpPhysics(engine.physics(), values_.gravity);
  // The screens are laid out in pixels of the reference screen, for which the backdrop's framing
  // (AdjustRatio, in the game scene) is made as well.
  engine.ui().referenceResolution = values_.ReferenceResolution;
  engine.scenes().addScene(kBootScene, "Boot", [this](Scene& s) { buildBoot(s); });
  engine.scenes().addScene(kGameScene, "Game", [this](Scene& s) { buildGame(s); });
}

void Game::buildBoot(Scene& scene) const {
  SceneObject& cam = scene.create("Boot Camera");
  cam.setPosition(values_.cameraPosition);
  cam.addComponent<engine::Camera>();
  scene.create("KeepVariables").addComponent<KeepVariables>();
}

void Game::buildGame(Scene& scene) const {
  const GameParts parts{scene, values_, *assets_};
  // Scene order is step order.
  SceneObject& camera = buildCamera(parts);
  SceneObject& start = buildStartPlatform(parts);
  // The leader's creation step installs its track list before the generator's fills it.
  SceneObject& leader = buildLeader(parts, start, camera);
  buildGenerator(parts);
  // After the generator, so the backdrop's creation step finds the finish.
  buildBackdrop(parts);
  buildCrowd(parts);
  buildFallZones(parts);
  buildFlow(parts, leader);
}

}  // namespace crowdhop::scenes
