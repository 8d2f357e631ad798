// Scene builders and templates of the game.
#include "scenes/game_scene.hpp"

#include <string>

#include "common/helpers.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/crowd_count.hpp"
#include "crowd/on_collide_pos_list.hpp"
#include "engine/engine.hpp"
#include "flow/bgm.hpp"
#include "flow/haptic_cues.hpp"
#include "flow/keep_variables.hpp"
#include "flow/level_progress.hpp"
#include "flow/result_summary.hpp"
#include "flow/scene_management.hpp"
#include "flow/sound_toggle.hpp"
#include "flow/vibration_toggle.hpp"
#include "level/platform_generator.hpp"
#include "motion/adjust_ratio.hpp"
#include "motion/bounce_movement.hpp"
#include "motion/camera_move.hpp"
#include "scenes/behind_the_finish.hpp"

namespace crowdhop::scenes {
namespace {

using engine::Color;
using engine::MeshKind;
using engine::MeshRenderer;
using engine::Quat;
using engine::Scene;
using engine::SceneObject;
using engine::ScreenElement;
using engine::TextLabel;
using engine::Vec2;
using engine::Vec3;

// A screen element with an optional label on the same object.
SceneObject& screenElement(Scene& scene, const char* name, SceneObject* parent, Vec2 anchor,
                           Vec2 offset, Vec2 size, Color color, const char* image, int order) {
  SceneObject& o = scene.create(name, parent);
  auto& e = o.addComponent<ScreenElement>();
  e.anchor = anchor;
  e.offset = offset;
  e.size = size;
  e.color = color;
  e.image = image;
  e.order = order;
  return o;
}

// The backdrop's mountains: boxes turned 45 degrees about the view axis, their top corners the
// summits, rising out of the low haze (kHazeHeight) that hides their lower halves. The range is
// 44 units wide, nine tenths of the view's width 80 units ahead on the reference screen shape,
// and its summits stay below the camera's horizon.
void mountainRange(Scene& scene, SceneObject& parent, const Palette& palette) {
  auto box = [&](Vec3 at, Vec3 size, float turn, Color color) {
    SceneObject& o = scene.create("Mountain", &parent);
    o.setLocalPosition(at);
    o.setLocalRotation(Quat::euler(0.0f, 0.0f, turn));
    o.setLocalScale(size);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = MeshKind::Box;
    r.color = color;
  };
  struct Peak {
    float x, top, size, z;
    Color color;
  };
  const Color far = palette.mountainFar, near = palette.mountainNear;
  const Peak peaks[] = {{-17.0f, -1.0f, 9.0f, 6.0f, far},  {-9.0f, 2.0f, 12.5f, 4.0f, far},
                        {0.5f, 3.5f, 13.5f, 5.0f, far},    {10.0f, 1.5f, 12.0f, 3.0f, far},
                        {17.5f, -0.5f, 9.0f, 6.5f, far},   {-13.0f, -3.0f, 9.0f, 1.0f, near},
                        {-3.5f, -1.5f, 10.0f, 0.0f, near}, {6.0f, -2.5f, 9.5f, 1.5f, near},
                        {14.0f, -3.5f, 8.0f, 0.5f, near}};
  for (const Peak& p : peaks) {
    const float half = p.size * 0.70710678f;  // centre to corner of the turned square
    box({p.x, p.top - half, p.z}, {p.size, p.size, 1.0f}, 45.0f, p.color);
  }
}

TextLabel& screenText(SceneObject& o, const std::string& text, const engine::FontAsset& font,
                      float size) {
  auto& t = o.addComponent<TextLabel>();
  t.text = text;
  t.font = &font;
  t.worldSpace = false;
  t.size = size;
  return t;
}

}  // namespace

Game::Game(DesignerValues values) : values_(values), assets_(std::make_unique<GameAssets>()) {
  buildTemplates(*assets_, values_);
}

void Game::install(engine::Engine& engine) const {
  setUpPhysics(engine.physics(), values_.gravity);
  engine.ui().referenceResolution = {1080.0f, 1920.0f};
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
  const DesignerValues& v = values_;
  const GameAssets& a = *assets_;
  engine::Engine& engine = scene.engine();

  // Camera.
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

  // The start platform (track list entry 0), placed in the scene.
  SceneObject& start =
      scene.instantiate(a.platform, {0.0f, 0.0f, kStartPlatformZ}, a.platform.rotation);
  start.setName("StartPlatform");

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
  auto& bounce = leader.addComponent<BounceMovement>();
  bounce.partNumber = v.partNumber;
  bounce.Xboundary = v.Xboundary;
  bounce.sensitivity = v.sensitivity;
  bounce.followSpeed = v.followSpeed;
  bounce.platformList->push_back(&start);
  follow.player = &leader;

  // The track generator.
  auto& gen = scene.create("PlatformGenerator").addComponent<PlatformGenerator>();
  gen.platformPrefab = &a.platform;
  gen.finishPlatformPrefab = &a.finish;

  // The backdrop: a range of distant mountains at the end of the view, framed again for the
  // screen's shape. It comes after the generator, so its creation step finds the finish.
  SceneObject& backdrop = scene.create("Backdrop");
  auto& place = backdrop.addComponent<BehindTheFinish>();
  place.distanceAhead = kBackdropDistance;
  place.cameraOffsetZ = v.cameraPosition.z - v.leaderStart.z;
  auto& framing = backdrop.addComponent<AdjustRatio>();
  framing.ReferenceResolution = v.ReferenceResolution;
  framing.ZoomFactor = v.ZoomFactor;
  mountainRange(scene, backdrop, a.palette);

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

  // Fall zones under and beside the whole length of the longest track.
  const float length = kTrackEndZ - kStartPlatformZ + 20.0f;
  const float midZ = (kTrackEndZ + kStartPlatformZ) * 0.5f;
  struct Zone {
    const char* name;
    Vec3 centre;
    Vec3 size;
  };
  const Zone zones[] = {
      {"LoseBelow", {0.0f, -5.0f, midZ}, {80.0f, 4.0f, length}},
      {"LoseLeft", {-kTrackHalfWidth - 6.0f, 2.0f, midZ}, {4.0f, 20.0f, length}},
      {"LoseRight", {kTrackHalfWidth + 6.0f, 2.0f, midZ}, {4.0f, 20.0f, length}},
  };
  for (const Zone& z : zones) {
    SceneObject& o = scene.create(z.name);
    o.setTag(tags::lose());
    o.setPosition(z.centre);
    engine.physics().setTrigger(engine.physics().addBox(o, z.size, kTrackLayer), true);
  }

  // The level flow controller and its screens.
  SceneObject& ctrlObj = scene.create("GameController");
  ctrlObj.addComponent<engine::SoundEmitter>();
  auto& ctrl = ctrlObj.addComponent<SceneManagement>();
  ctrlObj.addComponent<SaveLoadGame>();

  const Color clear{1, 1, 1, 0};
  SceneObject& gameCanvas = scene.create("GameCanvas");
  SceneObject& levelObj = screenElement(scene, "LevelText", &gameCanvas, {0.5f, 1.0f},
                                        {0.0f, -150.0f}, {640.0f, 130.0f}, clear, "", 1);
  TextLabel& levelText = screenText(levelObj, "LEVEL 1", a.ui, 84.0f);
  SceneObject& scoreObj = screenElement(scene, "ScoreText", &gameCanvas, {0.5f, 1.0f},
                                        {0.0f, -270.0f}, {400.0f, 100.0f}, clear, "", 1);
  TextLabel& scoreText = screenText(scoreObj, "0", a.ui, 64.0f);

  // The settings buttons, sound and vibration below it, at the top right. Every button is at
  // least kMinButton reference pixels each way: 44 CSS pixels, the smallest a finger hits
  // surely, on the smallest phone screen held either way (320 x 568: 0.296 pixels per reference
  // pixel, whichever way the layout's reference is turned). Their presses are their own: a tap
  // on them never starts or steers the level.
  constexpr float kMinButton = 160.0f;
  const Color settingsColor{0.30f, 0.55f, 0.95f, 1.0f};
  SceneObject& soundButton =
      screenElement(scene, "SoundButton", &gameCanvas, {1.0f, 1.0f}, {-140.0f, -150.0f},
                    {220.0f, kMinButton}, settingsColor, "button", 6);
  auto& sound = soundButton.addComponent<SoundToggle>();
  sound.label = &screenText(soundButton, "", a.ui, 52.0f);
  soundButton.getComponent<ScreenElement>()->onClick = [&sound] { sound.Toggle(); };
  soundButton.getComponent<ScreenElement>()->keepsPress = true;
  SceneObject& vibrationButton =
      screenElement(scene, "VibrationButton", &gameCanvas, {1.0f, 1.0f}, {-140.0f, -340.0f},
                    {220.0f, kMinButton}, settingsColor, "button", 6);
  vibrationButton.getComponent<ScreenElement>()->icon = "vibration";
  auto& vibration = vibrationButton.addComponent<VibrationToggle>();
  vibration.label = &screenText(vibrationButton, "", a.ui, 52.0f);
  vibrationButton.getComponent<ScreenElement>()->onClick = [&vibration] { vibration.Toggle(); };
  vibrationButton.getComponent<ScreenElement>()->keepsPress = true;

  SceneObject& tutorial = scene.create("TutorialUI");
  screenElement(scene, "Hand", &tutorial, {0.5f, 0.28f}, {0.0f, 0.0f}, {240.0f, 240.0f},
                {1, 1, 1, 1}, "hand", 5);
  SceneObject& hint = screenElement(scene, "Hint", &tutorial, {0.5f, 0.28f}, {0.0f, -210.0f},
                                    {900.0f, 100.0f}, clear, "", 5);
  screenText(hint, "HOLD & DRAG TO STEER", a.ui, 58.0f);

  SceneObject& confetti = scene.create("Confetti");
  auto& confettiFx = confetti.addComponent<engine::ParticleEffect>();
  confettiFx.look = "confetti";
  confettiFx.duration = 3.0f;
  confettiFx.playOnCreate = true;

  // A result screen: a dimmed backdrop over the whole screen (far larger than the reference
  // screen, so a landscape window is covered too) and an opaque panel holding the
  // title, the level, the balls saved (and on a game over the way along the track), the main
  // button and, on the victory screen, a smaller Retry below it. The panel is less than 1000
  // reference pixels tall, so it fits a landscape screen (1080 of them high at least) as well,
  // and clears the settings buttons on a portrait one.
  struct ResultScreen {
    SceneObject* canvas = nullptr;
    TextLabel* title = nullptr;
    TextLabel* level = nullptr;
    TextLabel* score = nullptr;
    TextLabel* reach = nullptr;
    SceneObject* mainButton = nullptr;
    SceneObject* smallButton = nullptr;
  };
  auto resultScreen = [&](const char* name, const char* titleText, const char* buttonName,
                          const char* buttonText, Color buttonColor, bool withReach,
                          const char* smallName) {
    ResultScreen r;
    r.canvas =
        &screenElement(scene, name, nullptr, {0.5f, 0.5f}, {0.0f, 0.0f},
                       {1080.0f * 20.0f, 1920.0f * 20.0f}, {0.05f, 0.08f, 0.20f, 0.55f}, "", 10);
    // The panel reaches from above the title to below the last button.
    const float panelBottom = smallName ? -390.0f : -230.0f, panelTop = 520.0f;
    screenElement(scene, "Panel", r.canvas, {0.5f, 0.5f}, {0.0f, (panelTop + panelBottom) * 0.5f},
                  {900.0f, panelTop - panelBottom}, {1, 1, 1, 1}, "panel", 11);
    // The title box is narrower than the panel, so the title shrinks inside it on any screen.
    SceneObject& title = screenElement(scene, "Title", r.canvas, {0.5f, 0.5f}, {0.0f, 420.0f},
                                       {780.0f, 160.0f}, clear, "", 12);
    r.title = &screenText(title, titleText, a.title, 100.0f);
    SceneObject& level = screenElement(scene, "ResultLevel", r.canvas, {0.5f, 0.5f}, {0.0f, 300.0f},
                                       {700.0f, 90.0f}, clear, "", 12);
    r.level = &screenText(level, "LEVEL 1", a.panelText, 60.0f);
    SceneObject& score =
        screenElement(scene, "ResultScore", r.canvas, {0.5f, 0.5f},
                      {0.0f, withReach ? 205.0f : 190.0f}, {760.0f, 110.0f}, clear, "", 12);
    r.score = &screenText(score, "0 BALLS SAVED", a.panelScore, withReach ? 66.0f : 80.0f);
    if (withReach) {
      SceneObject& reach = screenElement(scene, "ResultReach", r.canvas, {0.5f, 0.5f},
                                         {0.0f, 110.0f}, {760.0f, 90.0f}, clear, "", 12);
      r.reach = &screenText(reach, "0% OF THE TRACK", a.panelText, 56.0f);
    }
    // The victory screen's buttons stand higher, closer to its shorter texts.
    r.mainButton = &screenElement(scene, buttonName, r.canvas, {0.5f, 0.5f},
                                  {0.0f, smallName ? -40.0f : -90.0f}, {620.0f, 180.0f},
                                  buttonColor, "button", 13);
    screenText(*r.mainButton, buttonText, a.ui, 72.0f);
    if (smallName) {
      r.smallButton =
          &screenElement(scene, smallName, r.canvas, {0.5f, 0.5f}, {0.0f, -260.0f},
                         {400.0f, kMinButton}, {1.0f, 0.60f, 0.25f, 1.0f}, "button", 13);
      screenText(*r.smallButton, "RETRY", a.ui, 56.0f);
    }
    return r;
  };
  const ResultScreen victory =
      resultScreen("VictoryCanvas", "LEVEL COMPLETE!", "NextLevelButton", "NEXT LEVEL",
                   {0.25f, 0.80f, 0.35f, 1.0f}, false, "VictoryRetryButton");
  const ResultScreen gameOver = resultScreen("GameOverCanvas", "GAME OVER", "RetryButton", "RETRY",
                                             {1.0f, 0.45f, 0.25f, 1.0f}, true, nullptr);
  victory.mainButton->getComponent<ScreenElement>()->onClick = [&ctrl] { ctrl.NextLevel(); };
  victory.smallButton->getComponent<ScreenElement>()->onClick = [&ctrl] { ctrl.Retry(); };
  gameOver.mainButton->getComponent<ScreenElement>()->onClick = [&ctrl] { ctrl.Retry(); };

  // The thin progress bar along the top of the screen.
  constexpr float kBarWidth = 900.0f;
  SceneObject& bar = screenElement(scene, "ProgressBar", &gameCanvas, {0.5f, 1.0f}, {0.0f, -46.0f},
                                   {kBarWidth, 22.0f}, {1, 1, 1, 0.55f}, "", 2);
  SceneObject& fill =
      screenElement(scene, "ProgressFill", &bar, {0.5f, 1.0f}, {-kBarWidth * 0.5f, -46.0f},
                    {0.0f, 22.0f}, {0.20f, 0.72f, 0.35f, 1.0f}, "", 3);
  auto& progress = scene.create("LevelProgress").addComponent<LevelProgress>();
  progress.leader = &leader;
  progress.barFill = fill.getComponent<ScreenElement>();
  progress.barWidth = kBarWidth;
  progress.barLeft = -kBarWidth * 0.5f;

  auto& summary = scene.create("ResultSummary").addComponent<ResultSummary>();
  summary.progress = &progress;
  summary.victoryLevel = victory.level;
  summary.victoryScore = victory.score;
  summary.gameOverLevel = gameOver.level;
  summary.gameOverScore = gameOver.score;
  summary.gameOverReach = gameOver.reach;

  ctrl.gameCanvas = &gameCanvas;
  ctrl.gameOverCanvas = gameOver.canvas;
  ctrl.victoryCanvas = victory.canvas;
  ctrl.completeText = victory.title;
  ctrl.retryButton = gameOver.mainButton;
  ctrl.nextLevelButton = victory.mainButton;
  ctrl.gameLevelText = &levelText;
  ctrl.scoreText = &scoreText;
  ctrl.toogleOffUI = v.toogleOffUI;
  ctrl.confettiVFX = &confetti;
  ctrl.tutorialUI = &tutorial;
  ctrl.audioClips = {&a.victory, &a.gameOver};
  ctrl.audioClipsVolume = v.resultClipsVolume;
  ctrl.delayDuration = v.delayDuration;

  // The vibrations that go with the run, after the controller in the scene.
  scene.create("HapticCues").addComponent<HapticCues>();

  // The music.
  SceneObject& music = scene.create("BGM");
  auto& musicEmitter = music.addComponent<engine::SoundEmitter>();
  musicEmitter.clip = &a.music;
  musicEmitter.loop = true;
  // Not started on load: the first music a player hears is the one the first press asks for.
  musicEmitter.playOnLoad = false;
  auto& bgm = music.addComponent<BGM>();
  bgm.audioVolume = v.audioVolume;
}

}  // namespace crowdhop::scenes
