// Designer values inside their old ranges that never reach a result (or grow a crowd past
// anything playable) are refused by the schema; the bounds themselves still load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_data.hpp"
#include "scenes/designer_values.hpp"
#include "support/cases.hpp"

namespace crowdhop::scenes {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

struct RangeCase {
  const char* name;
  std::string text;
  bool loads;
  const char* key;  // the key the error names
};

std::vector<RangeCase> rangeCases() {
  return {
      {"GravityAllAround", "[world]\ngravity = [200, 200, 200]\n", false, "world.gravity"},
      {"GravityUp", "[world]\ngravity = [0, 30, 0]\n", false, "world.gravity"},
      {"GravityNone", "[world]\ngravity = [0, 0, 0]\n", false, "world.gravity"},
      {"GravityTooStrong", "[world]\ngravity = [0, -150, 0]\n", false, "world.gravity"},
      {"GravitySideways", "[world]\ngravity = [0.5, -30, 0]\n", false, "world.gravity"},
      {"GravityBackwards", "[world]\ngravity = [0, -30, -3]\n", false, "world.gravity"},
      {"GravityStrongest", "[world]\ngravity = [0, -100, 0]\n", true, ""},
      {"GravityWeakest", "[world]\ngravity = [0, -0.1, 0]\n", true, ""},
      {"LeaderRadiusLarge", "[leader]\nradius = 2.0\n", false, "leader.radius"},
      {"LeaderRadiusJustAbove", "[leader]\nradius = 0.31\n", false, "leader.radius"},
      {"LeaderRadiusLargest", "[leader]\nradius = 0.3\n", true, ""},
      {"LeaderRadiusSmallest", "[leader]\nradius = 0.05\n", true, ""},
      {"BallRadiusTiny", "[crowd]\nballRadius = 0.05\n", false, "crowd.ballRadius"},
      {"BallRadiusJustBelow", "[crowd]\nballRadius = 0.29\n", false, "crowd.ballRadius"},
      {"BallRadiusLarge", "[crowd]\nballRadius = 2.0\n", false, "crowd.ballRadius"},
      {"BallRadiusSmallest", "[crowd]\nballRadius = 0.3\n", true, ""},
      {"BallRadiusLargest", "[crowd]\nballRadius = 1.25\n", true, ""},
      {"StartBallsThousand", "[crowd]\nstartBalls = 1000\n", false, "crowd.startBalls"},
      {"StartBallsEleven", "[crowd]\nstartBalls = 11\n", false, "crowd.startBalls"},
      {"StartBallsTen", "[crowd]\nstartBalls = 10\n", true, ""},
      // The gate rules pass over -1, and from 2 on a start value counts into the product.
      {"GateMultiplierMinusOne", "[gate]\nmultiplier = -1\n", false, "gate.multiplier"},
      {"GateMultiplierTwo", "[gate]\nmultiplier = 2\n", false, "gate.multiplier"},
      {"GateMultiplierZero", "[gate]\nmultiplier = 0\n", true, ""},
      {"GateMultiplierOne", "[gate]\nmultiplier = 1\n", true, ""},
      {"StartBallsNone", "[crowd]\nstartBalls = 0\n", true, ""},
      // A leader that does not come down on the start platform falls past every fall zone.
      {"LeaderStartBehind", "[leader]\nstart = [0.0, 1.0, -20.0]\n", false, "leader.start"},
      {"LeaderStartFarSide", "[leader]\nstart = [100.0, 1.0, -6.55]\n", false, "leader.start"},
      {"LeaderStartBelow", "[leader]\nstart = [0.0, -20.0, -6.55]\n", false, "leader.start"},
      {"LeaderStartAhead", "[leader]\nstart = [0.0, 1.0, 500.0]\n", false, "leader.start"},
      {"LeaderStartTooHigh", "[leader]\nstart = [0.0, 4.5, -6.55]\n", false, "leader.start"},
      {"LeaderStartNearCorner", "[leader]\nstart = [2.0, 4.0, -4.55]\n", true, ""},
      {"LeaderStartFarCorner", "[leader]\nstart = [-2.0, 1.0, -8.55]\n", true, ""},
      // A crowd that never reaches the finish, or settles on it too slowly to be counted.
      {"FollowSpeedCrawl", "[leader]\nfollowSpeed = 0.001\n", false, "leader.followSpeed"},
      {"FollowSpeedNone", "[leader]\nfollowSpeed = 0.0\n", false, "leader.followSpeed"},
      {"FollowSpeedSlowest", "[leader]\nfollowSpeed = 0.1\n", true, ""},
      {"SavePosDurationLong", "[crowd]\nsavePosDuration = 5.0\n", false, "crowd.savePosDuration"},
      {"SavePosDurationLongest", "[crowd]\nsavePosDuration = 0.1\n", true, ""},
      // The retry with the interface off comes well within the attempt limit.
      {"DelayDurationLong", "[flow]\ndelayDuration = 600.0\n", false, "flow.delayDuration"},
      {"DelayDurationLongest", "[flow]\ndelayDuration = 60.0\n", true, ""},
      // The screens are laid out in the reference screen's pixels: none at all, or one far from
      // the shipped size, leaves buttons off the screen or too small for a finger.
      {"ReferenceNone", "[framing]\nReferenceResolution = [0, 0]\n", false,
       "framing.ReferenceResolution"},
      {"ReferenceNoHeight", "[framing]\nReferenceResolution = [1080, 0]\n", false,
       "framing.ReferenceResolution"},
      {"ReferenceTaller", "[framing]\nReferenceResolution = [1080, 2400]\n", false,
       "framing.ReferenceResolution"},
      {"ReferenceWider", "[framing]\nReferenceResolution = [1440, 1920]\n", false,
       "framing.ReferenceResolution"},
      {"ReferenceSmallest", "[framing]\nReferenceResolution = [1040, 1880]\n", true, ""},
      {"ReferenceLargest", "[framing]\nReferenceResolution = [1160, 2060]\n", true, ""},
  };
}

class DesignerRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DesignerRanges, OnlyPlayableValuesLoad) {
  const RangeCase& c = GetParam();
  auto r = parseSceneData(c.text, "scene.toml", designerSchema());
  if (c.loads) {
    EXPECT_TRUE(std::holds_alternative<engine::SceneData>(r))
        << std::get<SceneDataError>(r).message;
    return;
  }
  ASSERT_TRUE(std::holds_alternative<SceneDataError>(r));
  const std::string& m = std::get<SceneDataError>(r).message;
  EXPECT_EQ(m.rfind(std::string("scene.toml:2: ") + c.key + ": ", 0), 0u) << m;
  EXPECT_NE(m.find("out of range"), std::string::npos) << m;
}

INSTANTIATE_TEST_SUITE_P(Values, DesignerRanges, ::testing::ValuesIn(rangeCases()), CaseName());

TEST(DesignerRangesSchema, ComponentRangesAreCheckedWhenTheSchemaIsBuilt) {
  const std::vector<engine::KeyInfo> bad = {
      {"v", engine::Vec3{0, 0, 0}, {}, {}, "", {{0.0, 1.0}}},           // too few
      {"s", 1.0f, {}, {}, "", {{0.0, 1.0}}},                            // not a vector
      {"w", engine::Vec2{0, 0}, {}, {}, "", {{1.0, 0.0}, {0.0, 1.0}}},  // lo above hi
      {"d", engine::Vec2{0, 5}, {}, {}, "", {{0.0, 1.0}, {0.0, 1.0}}},  // default outside
  };
  for (const engine::KeyInfo& info : bad) {
    engine::SceneDataSchema s;
    EXPECT_THROW(s.add(info), std::logic_error) << info.key;
  }
}

}  // namespace
}  // namespace crowdhop::scenes
