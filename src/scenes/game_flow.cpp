// The game scene's level flow: the controller with its screens, the progress bar, the result
// panels' account, the vibrations and the music.
#include "scenes/game_parts.hpp"

#include "engine/engine.hpp"
#include "flow/bgm.hpp"
#include "flow/haptic_cues.hpp"
#include "flow/level_progress.hpp"
#include "flow/result_summary.hpp"
#include "flow/scene_management.hpp"
#include "flow/sound_toggle.hpp"
#include "flow/vibration_toggle.hpp"
#include "scenes/screen_parts.hpp"

namespace crowdhop::scenes {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::ScreenElement;
using engine::TextLabel;

void buildFlow(const GameParts& parts, SceneObject& leader) {
  Scene& scene = parts.scene;
  const DesignerValues& v = parts.values;
  const GameAssets& a = parts.assets;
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
  // reference pixels tall, so it fits a landscape screen (the reference's width of them high at
  // least) as well, and clears the settings buttons on a portrait one.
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
    r.canvas = &screenElement(scene, name, nullptr, {0.5f, 0.5f}, {0.0f, 0.0f},
                              v.ReferenceResolution * 20.0f, {0.05f, 0.08f, 0.20f, 0.55f}, "", 10);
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
