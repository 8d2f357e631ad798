// The shipped designer data and how bad data stops the start.
#include <gtest/gtest.h>

#include <fstream>

#include "scenes/designer_values.hpp"

namespace crowdhop::scenes {
namespace {

const std::string kShippedSceneData = CROWDHOP_SOURCE_DIR "/assets/scene.toml";

TEST(DesignerValues, ShippedFileHoldsExactlyTheDefaults) {
  auto loaded = loadDesignerValues(kShippedSceneData);
  ASSERT_TRUE(std::holds_alternative<DesignerValues>(loaded))
      << std::get<SceneDataError>(loaded).message;
  // The file is the rendered schema, so any edit of a default shows up here.
  std::ifstream in(kShippedSceneData);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, renderSceneData(designerSchema()))
      << "regenerate it: ./build/release/crowdhop_render_scene_data > assets/scene.toml";
}

TEST(DesignerValues, ValuesReachTheirFields) {
  auto parsed = parseSceneData("[leader]\nfollowSpeed = 0.25\n[gate]\nminSubstract = -3\n",
                               "x.toml", designerSchema());
  ASSERT_TRUE(std::holds_alternative<engine::SceneData>(parsed));
  const DesignerValues v = designerValues(std::get<engine::SceneData>(parsed));
  EXPECT_FLOAT_EQ(v.followSpeed, 0.25f);
  EXPECT_EQ(v.minSubstract, -3);
  EXPECT_EQ(v.maxSubstract, DesignerValues{}.maxSubstract);
}

TEST(DesignerValues, BadDataNamesFileLineAndKey) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[leader]\nfolowSpeed = 1.0\n", "x.toml:2: leader.folowSpeed"},
      {"[music]\naudioVolume = 1.5\n", "x.toml:2: music.audioVolume"},
      {"[crowd]\nstartBalls = \"many\"\n", "x.toml:2: crowd.startBalls"},
      {"[flow]\ntoogleOffUI = tru\n", "x.toml:2:"},
  };
  for (const Case& c : cases) {
    auto parsed = parseSceneData(c.text, "x.toml", designerSchema());
    ASSERT_TRUE(std::holds_alternative<SceneDataError>(parsed)) << c.text;
    const std::string& msg = std::get<SceneDataError>(parsed).message;
    EXPECT_EQ(msg.rfind(c.expected, 0), 0u) << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace crowdhop::scenes
