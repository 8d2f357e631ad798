// The parts the game scene is built from, each in a file named for what it builds; the game
// scene calls them in scene order (the order the components' steps run in, which the game relies
// on: the leader before the generator, the generator before the backdrop, the controller after
// the crowd).
#pragma once

#include "engine/scene.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/templates.hpp"

namespace crowdhop::scenes {

// What every part builds from.
struct GameParts {
  engine::Scene& scene;
  const DesignerValues& values;
  const GameAssets& assets;
};

// game_leader_crowd.cpp: the camera (which fades gate labels near the leader), the leader on the
// start platform, followed by the camera, and the crowd behind it with its count.
engine::SceneObject& buildCamera(const GameParts& parts);
engine::SceneObject& buildLeader(const GameParts& parts, engine::SceneObject& start,
                                 engine::SceneObject& camera);
void buildCrowd(const GameParts& parts);

// game_track.cpp: the start platform (the track list's first entry) and the track generator.
engine::SceneObject& buildStartPlatform(const GameParts& parts);
void buildGenerator(const GameParts& parts);

// game_scenery.cpp: the mountains behind the finish, and the fall zones around the track.
void buildBackdrop(const GameParts& parts);
void buildFallZones(const GameParts& parts);

// game_flow.cpp: the level flow controller and its screens (in reference pixels), the progress
// bar and the result panels' account, the vibrations, and the music.
void buildFlow(const GameParts& parts, engine::SceneObject& leader);

}  // namespace crowdhop::scenes
