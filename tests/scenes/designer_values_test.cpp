// The shipped designer data, how bad data stops the start, and every value reaching the
// component it is for (the components hold no defaults of their own for them).
#include <gtest/gtest.h>

#include <fstream>

#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/bgm.hpp"
#include "flow/scene_management.hpp"
#include "motion/adjust_ratio.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_fixture.hpp"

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

// Values unlike the shipped ones (and unlike zero, what a component starts with) show up in the
// game scene's components, so a scene builder that forgets to pass one is caught.
TEST(DesignerValues, EveryValueReachesItsComponent) {
  DesignerValues v;
  v.gravity = {0.0f, -25.0f, 0.0f};
  v.followSpeed = 0.55f;
  v.partNumber = 7;
  v.Xboundary = 4.5f;
  v.sensitivity = 2.5f;
  v.startBalls = 3;
  v.savePosDuration = 0.05f;
  v.fixedMultiplierOrSubstract = true;
  v.gateClipsVolume = 0.35f;
  v.toogleOffUI = true;
  v.delayDuration = 2.5f;
  v.resultClipsVolume = 0.45f;
  v.audioVolume = 0.25f;
  v.cameraFieldOfView = 50.0f;
  v.followY = true;
  v.ReferenceResolution = {1100.0f, 2000.0f};
  v.ZoomFactor = {1.0f, 2.0f, -30.0f};
  GameFixture g(5, {}, v);
  g.frame();
  g.frame();  // the game scene, past its first-frame steps
  ASSERT_EQ(g.engine->scenes().activeSceneIndex(), kGameScene);

  const auto* bounce = g.leader().getComponent<BounceMovement>();
  ASSERT_NE(bounce, nullptr);
  EXPECT_EQ(bounce->followSpeed, v.followSpeed);
  EXPECT_EQ(bounce->partNumber, v.partNumber);
  EXPECT_EQ(bounce->Xboundary, v.Xboundary);
  EXPECT_EQ(bounce->sensitivity, v.sensitivity);

  ASSERT_EQ(BallList::staticBallList->size(), 3u);
  for (const engine::SceneObject* ball : *BallList::staticBallList)
    EXPECT_EQ(ball->getComponent<SavePos>()->savePosDuration, v.savePosDuration);
  for (const engine::SceneObject* platform : *BounceMovement::platformStaticList) {
    const auto* gate = platform->getComponent<SpawnBallOnCollision>();
    ASSERT_NE(gate, nullptr) << platform->name();
    EXPECT_EQ(gate->fixedMultiplierOrSubstract, v.fixedMultiplierOrSubstract);
    EXPECT_EQ(gate->audioClipsVolume, v.gateClipsVolume);
  }

  const auto* ctrl = g.find("GameController")->getComponent<SceneManagement>();
  EXPECT_EQ(ctrl->toogleOffUI, v.toogleOffUI);
  EXPECT_EQ(ctrl->delayDuration, v.delayDuration);
  EXPECT_EQ(ctrl->audioClipsVolume, v.resultClipsVolume);
  EXPECT_EQ(g.find("BGM")->getComponent<BGM>()->audioVolume, v.audioVolume);

  engine::SceneObject& camera = *g.find("Main Camera");
  EXPECT_EQ(camera.getComponent<CameraMove>()->followY, v.followY);
  EXPECT_EQ(camera.getComponent<engine::Camera>()->fieldOfViewDegrees, v.cameraFieldOfView);
  const auto* framing = g.find("Backdrop")->getComponent<AdjustRatio>();
  EXPECT_EQ(framing->ReferenceResolution, v.ReferenceResolution);
  EXPECT_EQ(framing->ZoomFactor, v.ZoomFactor);
  // The screens are laid out in the same reference screen as the backdrop is framed for.
  EXPECT_EQ(g.engine->ui().referenceResolution, v.ReferenceResolution);
  EXPECT_EQ(g.engine->physics().gravity(), v.gravity);
}

}  // namespace
}  // namespace crowdhop::scenes
