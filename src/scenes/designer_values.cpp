// The designer values of assets/scene.toml: one row per value names its key, the field it fills,
// its range and its meaning. The rows drive the defaults (the fields' own initial values), the
// reading with its errors, and the writing of the shipped file.
#include "scenes/designer_values.hpp"

#include <type_traits>

namespace crowdhop::scenes {
namespace {

using Field =
    std::variant<bool DesignerValues::*, int32_t DesignerValues::*, float DesignerValues::*,
                 engine::Vec2 DesignerValues::*, engine::Vec3 DesignerValues::*>;

struct Row {
  const char* key;
  Field field;
  std::optional<double> min, max;
  const char* comment;
  // For vectors: bounds of single components, narrower than min and max.
  std::vector<std::pair<double, double>> componentRanges = {};
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // Bounds that still play: the leader's launch formula assumes gravity straight down (x and z
      // 0); pointing up, nothing ever lands; above 100 the crowd misses every gate.
      {"world.gravity",
       &DesignerValues::gravity,
       -100.0,
       0.0,
       "Gravity in world units per second squared, straight down: x and z must be 0 and y in "
       "[-100, -0.1]. The leader's launch formula assumes it points straight down.",
       {{0.0, 0.0}, {-100.0, -0.1}, {0.0, 0.0}}},

      // The leader must come down on the start platform (4 by 4, centred on x = 0 and
      // z = -6.55, its top at 0.7): nothing else launches it, and a leader beside the track falls
      // past every fall zone. From higher than 4 the strongest gravity (100) brings it down
      // faster than 0.6 a physics step, more than the platform and the smallest ball are thick
      // together, so it could pass through the platform between two steps.
      {"leader.start",
       &DesignerValues::leaderStart,
       -8.55,
       4.0,
       "Where the leader ball starts: over the start platform, one row before row 0 (x in [-2, "
       "2], z in [-8.55, -4.55]), from resting on it (y = 1) up to y = 4.",
       {{-2.0, 2.0}, {1.0, 4.0}, {-8.55, -4.55}}},
      // The leader lands with its centre 0.3 above the platform top: a larger ball touches the
      // platform before it lands and never hops on.
      {"leader.radius", &DesignerValues::leaderRadius, 0.05, 0.3,
       "Radius of the leader ball. Above 0.3 it touches a platform before it lands on it."},
      // The crowd that falls behind must still reach the finish within an attempt: at 0.1 (5
      // units a second) the largest crowds the gates make (some 3,000 balls) are counted in
      // under five minutes; below it they may never be.
      {"leader.followSpeed", &DesignerValues::followSpeed, 0.1, 10.0,
       "followSpeed: how far every crowd ball behind the front one moves per physics step "
       "(0.02 s) towards the trail of the ball ahead, at least 0.1. Below the leader's speed "
       "(about 0.27) the crowd falls behind."},
      {"leader.partNumber", &DesignerValues::partNumber, -1000000.0, 1000000.0,
       "partNumber of the leader; no step reads it."},
      {"leader.Xboundary", &DesignerValues::Xboundary, -1000.0, 1000.0,
       "Xboundary of the leader; no step reads it."},
      {"leader.sensitivity", &DesignerValues::sensitivity, -1000.0, 1000.0,
       "sensitivity of the leader; no step reads it (50 pixels of drag always make one world "
       "unit)."},

      // The gates multiply a crowd about fifty-fold over a level; from ten balls on, the finish
      // cannot count the crowd in the time of an attempt.
      {"crowd.startBalls", &DesignerValues::startBalls, 0.0, 10.0,
       "How many crowd balls stand behind the leader at the start of an attempt (at most 10: "
       "the gates grow a crowd about fifty-fold). 0 makes every attempt an immediate game "
       "over."},
      // Each ball heads for the last trail point of the ball ahead, so on the finish the crowd
      // settles about one interval per ball: at 0.1 the largest crowds the gates make (some 3,000
      // balls) are counted in under six minutes of the ten an attempt may take.
      {"crowd.savePosDuration", &DesignerValues::savePosDuration, 0.005, 0.1,
       "savePosDuration: seconds of game time between two trail points of a ball (at most 0.1: "
       "the crowd settles on the finish about one interval per ball)."},
      // A ball stands with its centre 0.3 above the platform top and must touch it; the two
      // platforms of a pair leave 2.5 between their edges (6.5 apart, 4 wide), which the ball must
      // fit through.
      {"crowd.ballRadius", &DesignerValues::ballRadius, 0.3, 1.25,
       "Collider radius of a crowd ball. It must reach the platform top when the ball stands "
       "where the leader stands (0.3 or more), or gates never see the front ball, and fit "
       "between the platforms of a pair (1.25 or less)."},
      {"crowd.ballBodyScale", &DesignerValues::ballBodyScale, 0.1, 10.0,
       "Starting local scale of a crowd ball's body. The size pulse grows new balls past 2.4 and "
       "settles them at 2."},

      // The gate rules pass over a gate whose value is -1, and from 2 on a starting value counts
      // into the product that sizes later subtractions; every value below -1 plays as 0 does (a
      // gate that neither multiplies nor subtracts turns neutral).
      {"gate.multiplier", &DesignerValues::multiplier, 0.0, 1.0,
       "Starting multiplier of every platform gate: 0 or 1. The gate rules pass over a gate at "
       "-1, and from 2 on a starting value counts into the product that sizes subtractions."},
      {"gate.multiplierOn", &DesignerValues::multiplierOn, std::nullopt, std::nullopt,
       "Starting multiplierOn of every platform gate (keep it clear)."},
      {"gate.substractOn", &DesignerValues::substractOn, std::nullopt, std::nullopt,
       "Starting substractOn of every platform gate (keep it clear)."},
      {"gate.minMultiplier", &DesignerValues::minMultiplier, -1000.0, 1000.0,
       "Template minMultiplier; every rule that draws a multiplier writes its own bounds."},
      {"gate.maxMultiplier", &DesignerValues::maxMultiplier, -1000.0, 1000.0,
       "Template maxMultiplier."},
      {"gate.minSubstract", &DesignerValues::minSubstract, -1000.0, 0.0,
       "Template subtraction range, first bound (included): with -2 and -6 a subtracting gate "
       "takes 2 to 5 balls."},
      {"gate.maxSubstract", &DesignerValues::maxSubstract, -1000.0, 0.0,
       "Template subtraction range, second bound (never drawn itself)."},
      {"gate.fixedMultiplierOrSubstract", &DesignerValues::fixedMultiplierOrSubstract, std::nullopt,
       std::nullopt, "When set, gates keep their font and value at the start of the level."},
      {"gate.audioClipsVolume", &DesignerValues::gateClipsVolume, 0.0, 1.0,
       "Volume of the gate sounds (landing, multiply, subtract, finish count)."},

      {"flow.toogleOffUI", &DesignerValues::toogleOffUI, std::nullopt, std::nullopt,
       "Interface-off mode for recording footage: no screens, a victory shows only the confetti "
       "and a game over restarts the level by itself."},
      // The retry must come well within the attempt limit (ten minutes), which a game left
      // waiting for it runs into.
      {"flow.delayDuration", &DesignerValues::delayDuration, 0.0, 60.0,
       "Seconds of game time between the game-over sound and the automatic retry in "
       "interface-off mode (at most 60)."},
      {"flow.audioClipsVolume", &DesignerValues::resultClipsVolume, 0.0, 1.0,
       "Volume of the victory and game-over sounds."},

      {"music.audioVolume", &DesignerValues::audioVolume, 0.0, 1.0,
       "Volume of the background music."},

      {"camera.position", &DesignerValues::cameraPosition, -1000.0, 1000.0,
       "Camera position at the start; its offset from the leader is kept while it follows."},
      {"camera.angles", &DesignerValues::cameraAngles, -360.0, 360.0,
       "Camera rotation in degrees about x (looking down), y and z."},
      {"camera.fieldOfView", &DesignerValues::cameraFieldOfView, 10.0, 150.0,
       "Vertical field of view in degrees."},
      {"camera.followY", &DesignerValues::followY, std::nullopt, std::nullopt,
       "Follow the leader on all three axes (and keep following after a fall)."},

      // The screens are laid out in pixels of the reference screen, scaled to fit the real one:
      // every button is at least 160 of them each way, the result panels 900 wide and up to 910
      // tall, and the settings buttons reach 420 down from the top. Wider than 1160 or taller
      // than 2060, a button is less than a finger's 44 pixels on a 320 x 568 phone; narrower
      // than 1040, a result panel no longer fits a landscape screen (the reference turned on its
      // side); shorter than 1880, a result panel covers the settings buttons on a portrait
      // screen. The screen tests play every corner of the range on phones, tablets and laptops.
      {"framing.ReferenceResolution",
       &DesignerValues::ReferenceResolution,
       1040.0,
       2060.0,
       "Screen size in pixels that the scene is made for: the screens (buttons, panels, texts) "
       "are laid out in its pixels and scaled to fit the real screen, and the backdrop is framed "
       "again for screens of another shape. Width in [1040, 1160], height in [1880, 2060]: "
       "a larger size makes the buttons too small for a finger on a small phone, a smaller one "
       "makes the result screens cover the settings buttons or leave the screen.",
       {{1040.0, 1160.0}, {1880.0, 2060.0}}},
      {"framing.ZoomFactor", &DesignerValues::ZoomFactor, -1000.0, 1000.0,
       "How far the framed backdrop moves per unit of aspect difference along its own right, "
       "up and forward axes. Its distance ahead of the camera at the finish, negated, along "
       "the forward axis keeps the mountains whole on tall and wide screens alike; [0, 0, 0] "
       "turns the framing off."},
  };
  return table;
}

// Reads the row's key from the data into the row's field.
void read(const engine::SceneData& data, const Row& row, DesignerValues& d) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(d.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          d.*member = data.getBool(row.key);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          d.*member = data.getInt(row.key);
        } else if constexpr (std::is_same_v<T, float>) {
          d.*member = data.getFloat(row.key);
        } else if constexpr (std::is_same_v<T, engine::Vec2>) {
          d.*member = data.getVec2(row.key);
        } else {
          d.*member = data.getVec3(row.key);
        }
      },
      row.field);
}

engine::SceneDataSchema makeSchema() {
  const DesignerValues defaults;
  engine::SceneDataSchema s;
  for (const Row& row : rows()) {
    const engine::SceneValue value = std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(defaults.*member)>;
          return engine::SceneValue(std::in_place_type<T>, defaults.*member);
        },
        row.field);
    s.add({row.key, value, row.min, row.max, row.comment, row.componentRanges});
  }
  return s;
}

}  // namespace

const engine::SceneDataSchema& designerSchema() {
  static const engine::SceneDataSchema schema = makeSchema();
  return schema;
}

DesignerValues designerValues(const engine::SceneData& data) {
  DesignerValues d;
  for (const Row& row : rows()) read(data, row, d);
  return d;
}

std::variant<DesignerValues, SceneDataError> loadDesignerValues(const std::string& path) {
  auto loaded = engine::loadSceneData(path, designerSchema());
  if (auto* err = std::get_if<SceneDataError>(&loaded)) return *err;
  const auto& data = std::get<engine::SceneData>(loaded);
  DesignerValues values = designerValues(data);
  values.dataDigest = data.digest();
  return values;
}

}  // namespace crowdhop::scenes
