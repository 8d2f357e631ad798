// The schema of assets/scene.toml: every designer value with its default, range and meaning.
#include "scenes/designer_values.hpp"

namespace crowdhop::scenes {
namespace {

Vec3f v3(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}
engine::Vec3 v3(Vec3f v) {
  return {v.x, v.y, v.z};
}

SceneDataSchema makeSchema() {
  const DesignerValues d;
  SceneDataSchema s;
  // Bounds that still play: the leader's launch formula assumes gravity straight down (x and z
  // 0); pointing up, nothing ever lands; above 100 the crowd misses every gate.
  s.add({"world.gravity",
         v3(d.gravity),
         -100.0,
         0.0,
         "Gravity in world units per second squared, straight down: x and z must be 0 and y in "
         "[-100, -0.1]. The leader's launch formula assumes it points straight down.",
         {{0.0, 0.0}, {-100.0, -0.1}, {0.0, 0.0}}});

  s.add({"leader.start", v3(d.leaderStart), -1000.0, 1000.0,
         "Where the leader ball starts: resting on the start platform, one row before row 0."});
  // The leader lands with its centre 0.3 above the platform top: a larger ball touches the
  // platform before it lands and never hops on.
  s.add({"leader.radius", d.leaderRadius, 0.05, 0.3,
         "Radius of the leader ball. Above 0.3 it touches a platform before it lands on it."});
  s.add({"leader.followSpeed", d.followSpeed, 0.0, 10.0,
         "followSpeed: how far every crowd ball behind the front one moves per physics step "
         "(0.02 s) towards the trail of the ball ahead. Below the leader's speed (about 0.27) the "
         "crowd falls behind."});
  s.add({"leader.partNumber", d.partNumber, -1000000.0, 1000000.0,
         "partNumber of the leader; no step reads it."});
  s.add({"leader.Xboundary", d.Xboundary, -1000.0, 1000.0,
         "Xboundary of the leader; no step reads it."});
  s.add({"leader.sensitivity", d.sensitivity, -1000.0, 1000.0,
         "sensitivity of the leader; no step reads it (50 pixels of drag always make one world "
         "unit)."});

  // The gates multiply a crowd about fifty-fold over a level; from ten balls on, the finish
  // cannot count the crowd in the time of an attempt.
  s.add({"crowd.startBalls", d.startBalls, 0.0, 10.0,
         "How many crowd balls stand behind the leader at the start of an attempt (at most 10: "
         "the gates grow a crowd about fifty-fold). 0 makes every attempt an immediate game "
         "over."});
  s.add({"crowd.savePosDuration", d.savePosDuration, 0.005, 5.0,
         "savePosDuration: seconds of game time between two trail points of a ball."});
  // A ball stands with its centre 0.3 above the platform top and must touch it; the two
  // platforms of a pair leave 2.5 between their edges (6.5 apart, 4 wide), which the ball must
  // fit through.
  s.add({"crowd.ballRadius", d.ballRadius, 0.3, 1.25,
         "Collider radius of a crowd ball. It must reach the platform top when the ball stands "
         "where the leader stands (0.3 or more), or gates never see the front ball, and fit "
         "between the platforms of a pair (1.25 or less)."});
  s.add({"crowd.ballBodyScale", d.ballBodyScale, 0.1, 10.0,
         "Starting local scale of a crowd ball's body. The size pulse grows new balls past 2.4 and "
         "settles them at 2."});

  s.add({"gate.multiplier", d.multiplier, -1000.0, 1000.0,
         "Starting multiplier of every platform gate. The gate rules need a value other than -1 "
         "and below 2."});
  s.add({"gate.multiplierOn", d.multiplierOn, std::nullopt, std::nullopt,
         "Starting multiplierOn of every platform gate (keep it clear)."});
  s.add({"gate.substractOn", d.substractOn, std::nullopt, std::nullopt,
         "Starting substractOn of every platform gate (keep it clear)."});
  s.add({"gate.minMultiplier", d.minMultiplier, -1000.0, 1000.0,
         "Template minMultiplier; every rule that draws a multiplier writes its own bounds."});
  s.add({"gate.maxMultiplier", d.maxMultiplier, -1000.0, 1000.0, "Template maxMultiplier."});
  s.add({"gate.minSubstract", d.minSubstract, -1000.0, 0.0,
         "Template subtraction range, first bound (included): with -2 and -6 a subtracting gate "
         "takes 2 to 5 balls."});
  s.add({"gate.maxSubstract", d.maxSubstract, -1000.0, 0.0,
         "Template subtraction range, second bound (never drawn itself)."});
  s.add({"gate.fixedMultiplierOrSubstract", d.fixedMultiplierOrSubstract, std::nullopt,
         std::nullopt, "When set, gates keep their font and value at the start of the level."});
  s.add({"gate.audioClipsVolume", d.gateClipsVolume, 0.0, 1.0,
         "Volume of the gate sounds (landing, multiply, subtract, finish count)."});

  s.add({"flow.toogleOffUI", d.toogleOffUI, std::nullopt, std::nullopt,
         "Interface-off mode for recording footage: no screens, a victory shows only the confetti "
         "and a game over restarts the level by itself."});
  s.add({"flow.delayDuration", d.delayDuration, 0.0, 600.0,
         "Seconds of game time between the game-over sound and the automatic retry in "
         "interface-off mode."});
  s.add({"flow.audioClipsVolume", d.resultClipsVolume, 0.0, 1.0,
         "Volume of the victory and game-over sounds."});

  s.add({"music.audioVolume", d.audioVolume, 0.0, 1.0, "Volume of the background music."});

  s.add({"camera.position", v3(d.cameraPosition), -1000.0, 1000.0,
         "Camera position at the start; its offset from the leader is kept while it follows."});
  s.add({"camera.angles", v3(d.cameraAngles), -360.0, 360.0,
         "Camera rotation in degrees about x (looking down), y and z."});
  s.add({"camera.fieldOfView", d.cameraFieldOfView, 10.0, 150.0,
         "Vertical field of view in degrees."});
  s.add({"camera.followY", d.followY, std::nullopt, std::nullopt,
         "Follow the leader on all three axes (and keep following after a fall)."});

  s.add({"framing.ReferenceResolution", Vec2f{d.ReferenceResolution.x, d.ReferenceResolution.y},
         0.0, 100000.0,
         "Screen size in pixels that the scene is framed for; only its aspect ratio matters. "
         "Either component 0 turns the framing off."});
  s.add({"framing.ZoomFactor", v3(d.ZoomFactor), -1000.0, 1000.0,
         "How far the framed backdrop moves per unit of aspect difference along its own right, "
         "up and forward axes."});
  return s;
}

}  // namespace

const SceneDataSchema& designerSchema() {
  static const SceneDataSchema schema = makeSchema();
  return schema;
}

DesignerValues designerValues(const SceneData& data) {
  DesignerValues d;
  d.gravity = v3(data.getVec3("world.gravity"));
  d.leaderStart = v3(data.getVec3("leader.start"));
  d.leaderRadius = data.getFloat("leader.radius");
  d.followSpeed = data.getFloat("leader.followSpeed");
  d.partNumber = data.getInt("leader.partNumber");
  d.Xboundary = data.getFloat("leader.Xboundary");
  d.sensitivity = data.getFloat("leader.sensitivity");
  d.startBalls = data.getInt("crowd.startBalls");
  d.savePosDuration = data.getFloat("crowd.savePosDuration");
  d.ballRadius = data.getFloat("crowd.ballRadius");
  d.ballBodyScale = data.getFloat("crowd.ballBodyScale");
  d.multiplier = data.getInt("gate.multiplier");
  d.multiplierOn = data.getBool("gate.multiplierOn");
  d.substractOn = data.getBool("gate.substractOn");
  d.minMultiplier = data.getInt("gate.minMultiplier");
  d.maxMultiplier = data.getInt("gate.maxMultiplier");
  d.minSubstract = data.getInt("gate.minSubstract");
  d.maxSubstract = data.getInt("gate.maxSubstract");
  d.fixedMultiplierOrSubstract = data.getBool("gate.fixedMultiplierOrSubstract");
  d.gateClipsVolume = data.getFloat("gate.audioClipsVolume");
  d.toogleOffUI = data.getBool("flow.toogleOffUI");
  d.delayDuration = data.getFloat("flow.delayDuration");
  d.resultClipsVolume = data.getFloat("flow.audioClipsVolume");
  d.audioVolume = data.getFloat("music.audioVolume");
  d.cameraPosition = v3(data.getVec3("camera.position"));
  d.cameraAngles = v3(data.getVec3("camera.angles"));
  d.cameraFieldOfView = data.getFloat("camera.fieldOfView");
  d.followY = data.getBool("camera.followY");
  const Vec2f ref = data.getVec2("framing.ReferenceResolution");
  d.ReferenceResolution = {ref.x, ref.y};
  d.ZoomFactor = v3(data.getVec3("framing.ZoomFactor"));
  return d;
}

std::string defaultSceneDataPath() {
  return std::string(CROWDHOP_ASSET_DIR) + "/scene.toml";
}

std::variant<DesignerValues, SceneDataError> loadDesignerValues(const std::string& path) {
  auto loaded = loadSceneData(path, designerSchema());
  if (auto* err = std::get_if<SceneDataError>(&loaded)) return *err;
  DesignerValues values = designerValues(std::get<SceneData>(loaded));
  values.dataDigest = std::get<SceneData>(loaded).digest();
  return values;
}

}  // namespace crowdhop::scenes
