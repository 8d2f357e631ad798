// The game scene's camera, leader and crowd.
#include "scenes/game_parts.hpp"

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/crowd_count.hpp"
#include "crowd/on_collide_pos_list.hpp"
#include "engine/engine.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {

using engine::MeshKind;
using engine::MeshRenderer;
using engine::Quat;
using engine::Scene;
using engine::SceneObject;
using engine::TextLabel;
using engine::Vec3;

SceneObject& buildCamera(const GameParts& parts) {
  Scene& scene = parts.scene;
  const DesignerValues& v = parts.values;
  SceneObject& camObj = scene.create("Main Camera");
  camObj.setPosition(v.cameraPosition);
  camObj.setRotation(Quat::euler(v.cameraAngles.x, v.cameraAngles.y, v.cameraAngles.z));
  auto& cam = camObj.addComponent<engine::Camera>();
  cam.fieldOfViewDegrees = v.cameraFieldOfView;
  cam.hazeHeight = kHazeHeight;
  cam.hazeDepth = kHazeDepth;
  auto& follow = camObj.addComponent<CameraMove>();
  follow.followY = v.followY;
  // A gate's label fades out as the leader reaches its platform: whole while the platform is
  // two units or more ahead of the leader, gone once it is a unit behind, so it never hangs,
  // large, over the crowd landing on it or over the lower screen. Measured as the depth in front
  // of the camera, which follows at the offset it starts with (the depth grows by forward.z with
  // every unit along the track).
  {
    const Vec3 forward = camObj.forward();
    if (forward.z > 0.1f) {
      const Vec3 labelAtLeader{v.cameraPosition.x, kPlatformTop + kGateLabelHeight,
                               v.leaderStart.z};
      const float depth = engine::dot(labelAtLeader - v.cameraPosition, forward);
      cam.labelFadeStart = depth + 2.0f * forward.z;
      cam.labelFadeEnd = depth - 1.0f * forward.z;
    }
  }

  return camObj;
}

SceneObject& buildLeader(const GameParts& parts, SceneObject& start, SceneObject& camera) {
  Scene& scene = parts.scene;
  const DesignerValues& v = parts.values;
  const GameAssets& a = parts.assets;
  engine::Engine& engine = scene.engine();
  // The leader. Its creation step must run before the generator's: it comes first in the scene.
  SceneObject& leader = scene.create("Player");
  leader.setPosition(v.leaderStart);
  engine.physics().addSphere(leader, v.leaderRadius, kLeaderLayer);
  auto& body = engine.physics().addBody(leader);
  body.useGravity = true;
  body.bounciness = 0.0f;
  // The front ball of the crowd runs into the leader's place: the leader, a little larger, is
  // drawn over it with a white ring, so the ball the finger steers is always in sight.
  MeshRenderer& leaderBody = meshChild(scene, "Body", leader, MeshKind::Sphere, Vec3::zero(),
                                       Vec3::one(), a.palette.leader);
  leaderBody.sphereRadius = v.leaderRadius * 1.2f;
  leaderBody.highlight = true;
  auto& bounce = leader.addComponent<BounceMovement>(v.followSpeed);
  bounce.partNumber = v.partNumber;
  bounce.Xboundary = v.Xboundary;
  bounce.sensitivity = v.sensitivity;
  bounce.platformList->push_back(&start);
  camera.getComponent<CameraMove>()->player = &leader;

  return leader;
}

void buildCrowd(const GameParts& parts) {
  Scene& scene = parts.scene;
  const DesignerValues& v = parts.values;
  const GameAssets& a = parts.assets;
  // The crowd at the start: a line of balls behind the leader, front ball first.
  auto& holder = scene.create("BallList").addComponent<BallList>();
  for (int i = 0; i < v.startBalls; ++i) {
    const Vec3 p = v.leaderStart - Vec3{0.0f, 0.0f, 0.6f * static_cast<float>(i + 1)};
    holder.ballList->push_back(&scene.instantiate(a.ball, p, Quat::identity()));
  }
  // The crowd's count over its front ball. After the leader in the scene, so its physics step
  // sees the crowd where the follower chain has just moved it.
  {
    SceneObject& countObj = scene.create("CrowdCount");
    SceneObject& bubble = scene.create("Bubble", &countObj);
    auto& text = bubble.addComponent<TextLabel>();
    text.font = &a.bubble;
    text.size = 0.55f;
    text.backing = a.bubbleBacking;
    text.fadesNear = false;
    text.overlay = true;
    auto& count = countObj.addComponent<CrowdCount>();
    count.label = &text;
  }
  scene.create("OnCollidePosList").addComponent<OnCollidePosList>();
  scene.create("PathToFollow").addComponent<PathToFollow>();
}

}  // namespace crowdhop::scenes
