// The designer values of the game scene, read from assets/scene.toml. Every key has the shipped
// value as its default, so a missing key plays the game as shipped.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/math.hpp"
#include "engine/scene_data.hpp"

namespace crowdhop::scenes {

// A designer data file that does not load: the engine's reader names the file, the line and
// the key.
using engine::SceneDataError;

struct DesignerValues {
  // World.
  engine::Vec3 gravity{0.0f, -30.0f, 0.0f};
  // Leader ball.
  engine::Vec3 leaderStart{0.0f, 1.0f, -6.55f};
  float leaderRadius = 0.3f;
  float followSpeed = 0.4f;
  int32_t partNumber = 0;
  float Xboundary = 6.5f;
  float sensitivity = 1.0f;
  // Crowd.
  int32_t startBalls = 1;
  float savePosDuration = 0.07f;
  float ballRadius = 0.3f;
  float ballBodyScale = 2.0f;
  // Platform gate template.
  int32_t multiplier = 1;
  bool multiplierOn = false;
  bool substractOn = false;
  int32_t minMultiplier = 0;
  int32_t maxMultiplier = 0;
  int32_t minSubstract = -2;
  int32_t maxSubstract = -6;
  bool fixedMultiplierOrSubstract = false;
  float gateClipsVolume = 0.6f;
  // Level flow.
  bool toogleOffUI = false;
  float delayDuration = 1.0f;
  float resultClipsVolume = 0.8f;
  // Music.
  float audioVolume = 0.5f;
  // Camera.
  engine::Vec3 cameraPosition{0.0f, 9.0f, -18.5f};
  engine::Vec3 cameraAngles{30.0f, 0.0f, 0.0f};
  float cameraFieldOfView = 60.0f;
  bool followY = false;
  // Screen framing.
  engine::Vec2 ReferenceResolution{1080.0f, 1920.0f};
  // The backdrop stands 80 units ahead of the camera at the finish; moving it back by 80 per unit
  // of aspect difference keeps its width a fixed share of the view's width on any screen shape.
  engine::Vec3 ZoomFactor{0.0f, 0.0f, -80.0f};

  // The digest of the loaded values (SceneData::digest); a replay only plays on the same.
  std::string dataDigest;
};

const engine::SceneDataSchema& designerSchema();
DesignerValues designerValues(const engine::SceneData& data);

// Loads and checks a scene data file; on failure the error names the file, the line and the key.
std::variant<DesignerValues, SceneDataError> loadDesignerValues(const std::string& path);

}  // namespace crowdhop::scenes
