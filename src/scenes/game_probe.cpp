// The read-only game probe.
#include "scenes/game_probe.hpp"

#include <algorithm>

#include "common/helpers.hpp"
#include "common/lists.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "flow/level_progress.hpp"
#include "flow/scene_management.hpp"
#include "flow/state/game_state.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::scenes {
namespace {

using engine::SceneObject;

// A missing object counts as hidden, so callers can pass a lookup result without testing it; the
// destroyed test comes before the object is asked whether it is active.
bool shows(const SceneObject* o) {
  return o && !o->destroyed() && o->activeInHierarchy();
}

ProbedPlatform probed(const SceneObject& platform) {
  ProbedPlatform p;
  p.x = platform.position().x;
  // The multiplier stays empty on a platform without a gate, which keeps "no gate" apart from any
  // number a gate can hold.
  if (const auto* gate = platform.getComponent<SpawnBallOnCollision>())
    p.multiplier = gate->multiplier;
  return p;
}

}  // namespace

TrackPlatform GameProbe::trackPlatform(const SceneObject& platform) const {
  TrackPlatform p;
  p.x = platform.position().x;
  p.z = platform.position().z;
  // Width and length come from the collision box; a platform without one keeps 0 for both.
  if (const engine::BoxCollider* box = engine_.physics().boxOf(platform)) {
    p.width = box->size().x;
    p.length = box->size().z;
  }
  if (const auto* gate = platform.getComponent<SpawnBallOnCollision>())
    p.multiplier = gate->multiplier;
  p.finish = platform.compareTag(tags::finish());
  return p;
}

// Works as a cache keyed on the scene load count: the first call after a load walks the scene,
// later calls return the stored pointers. An object destroyed or created during the same load does
// not refresh it, which is why shows() and buttons() test for destroyed objects themselves.
const GameProbe::Found& GameProbe::found() const {
  const long long load = engine_.scenes().loadCount();
  // The stored count starts at -1, so the first call always differs from a real count and fills
  // the cache.
  if (found_.load != load) {
    const engine::Scene& scene = engine_.scene();
    found_.load = load;
    found_.leader = scene.find("Player");
    found_.controller = scene.find("GameController");
    found_.levelText = scene.find("LevelText");
    found_.victoryCanvas = scene.find("VictoryCanvas");
    found_.gameOverCanvas = scene.find("GameOverCanvas");
    found_.nextLevelButton = scene.find("NextLevelButton");
    found_.victoryRetryButton = scene.find("VictoryRetryButton");
    found_.retryButton = scene.find("RetryButton");
    // The loop below only appends, so without this the pointers of the previous scene's buttons
    // would stay in the list.
    found_.buttons.clear();
    engine_.scene().forEachObject([this](SceneObject& o) {
      // A screen element counts as a button only when it has a click handler at the moment of this
      // walk.
      if (const auto* e = o.getComponent<engine::ScreenElement>(); e && e->onClick)
        found_.buttons.push_back(&o);
    });
    found_.progress = scene.find("LevelProgress");
  }
  return found_;
}

bool GameProbe::inGame() const {
  return engine_.scenes().activeSceneIndex() == kGameScene;
}

engine::Vec3 GameProbe::leaderPosition() const {
  const SceneObject* leader = found().leader;
  return leader ? leader->position() : engine::Vec3{};
}

size_t GameProbe::crowdSize() const {
  // The crowd list is class-wide and its handle may be null; that reads as a crowd of 0.
  const ObjectList& crowd = BallList::staticBallList;
  return crowd ? crowd->size() : 0;
}

int32_t GameProbe::score() const {
  return SceneManagement::totalScore;
}
int32_t GameProbe::level() const {
  return KeepVariables::level;
}

std::string GameProbe::levelLabel() const {
  const SceneObject* o = found().levelText;
  const auto* label = o ? o->getComponent<engine::TextLabel>() : nullptr;
  return label && shows(o) ? label->text : std::string();
}
float GameProbe::timeScale() const {
  return engine_.time().timeScale();
}
bool GameProbe::victory() const {
  // Reads the flow's decision, not the canvas, so it can differ from what shownScreen() reports at
  // the same moment.
  return SceneManagement::toogleVictoryCanvas;
}
bool GameProbe::gameOver() const {
  return SceneManagement::toogleGameOverCanvas;
}

bool GameProbe::finishLogSent() const {
  const SceneObject* o = found().controller;
  const auto* flow = o ? o->getComponent<SceneManagement>() : nullptr;
  // The flag reads inverted: while cekOnce is true the log has not gone out. Without a controller
  // the answer is false.
  return flow && !flow->cekOnce;
}

bool GameProbe::interfaceOff() const {
  const SceneObject* o = found().controller;
  const auto* flow = o ? o->getComponent<SceneManagement>() : nullptr;
  return flow && flow->toogleOffUI;
}

ResultScreen GameProbe::shownScreen() const {
  const Found& f = found();
  // Victory is tested first, so it wins whenever both canvases show.
  if (shows(f.victoryCanvas)) return ResultScreen::Victory;
  if (shows(f.gameOverCanvas)) return ResultScreen::GameOver;
  return ResultScreen::None;
}

std::vector<ResultButton> GameProbe::resultButtons() const {
  const Found& f = found();
  struct Named {
    const char* name;
    SceneObject* object;
  };
  std::vector<Named> candidates;
  switch (shownScreen()) {
    case ResultScreen::Victory:
      // The order here is the order of the result, main button first. The names are string
      // literals, so the pointers handed out stay valid after the return.
      candidates = {{"NextLevelButton", f.nextLevelButton},
                    {"VictoryRetryButton", f.victoryRetryButton}};
      break;
    case ResultScreen::GameOver:
      candidates = {{"RetryButton", f.retryButton}};
      break;
    case ResultScreen::None:
      break;
  }
  std::vector<ResultButton> out;
  for (const Named& c : candidates) {
    // Each button is tested apart from its screen: with NextLevelButton hidden on the victory
    // screen, only VictoryRetryButton is returned.
    if (!shows(c.object)) continue;
    if (const auto* e = c.object->getComponent<engine::ScreenElement>()) out.push_back({c.name, e});
  }
  return out;
}

std::optional<ProbedTarget> GameProbe::leaderTarget() const {
  const ObjectList& track = BounceMovement::platformStaticList;
  const SceneObject* leader = found().leader;
  const auto* bounce = leader ? leader->getComponent<BounceMovement>() : nullptr;
  // The empty test must come before the clamp below, whose upper bound would be -1, under its
  // lower bound of 0.
  if (!track || !bounce || track->empty()) return std::nullopt;
  // Keeps the index inside the list: with 46 entries, a nextTarget of 46 gives 45 and one of -1
  // gives 0.
  const auto index = static_cast<size_t>(
      std::clamp<int32_t>(bounce->nextTarget, 0, static_cast<int32_t>(track->size()) - 1));
  const SceneObject* target = (*track)[index];
  if (!target) return std::nullopt;
  ProbedTarget t;
  t.index = static_cast<int32_t>(index);
  t.listed = probed(*target);
  if (const auto* gate = target->getComponent<SpawnBallOnCollision>(); gate && gate->pairedPlatform)
    t.partner = probed(*gate->pairedPlatform);
  return t;
}

std::vector<ScreenButton> GameProbe::buttons() const {
  std::vector<ScreenButton> out;
  for (SceneObject* o : found().buttons) {
    // The cached list can outlive a button within one load, so destroyed ones are skipped; hidden
    // ones stay in, with shown false.
    if (o->destroyed()) continue;
    if (const auto* e = o->getComponent<engine::ScreenElement>())
      out.push_back({std::string(o->name()), e, shows(o)});
  }
  return out;
}

std::vector<TrackEntry> GameProbe::track() const {
  std::vector<TrackEntry> out;
  const ObjectList& track = BounceMovement::platformStaticList;
  // The track list is class-wide rather than owned by the active scene, so the scene is checked as
  // well as the handle.
  if (!inGame() || !track) return out;
  out.reserve(track->size());
  for (size_t i = 0; i < track->size(); ++i) {
    const SceneObject* platform = (*track)[i];
    if (!platform || platform->destroyed()) continue;
    TrackEntry e;
    // The number is the place in the track list, not in the result: if entry 3 is destroyed, the
    // numbers run 2, 4.
    e.number = static_cast<int32_t>(i);
    e.listed = trackPlatform(*platform);
    if (const auto* gate = platform->getComponent<SpawnBallOnCollision>();
        gate && gate->pairedPlatform)
      e.partner = trackPlatform(*gate->pairedPlatform);
    out.push_back(e);
  }
  return out;
}

bool GameProbe::soundOn() const {
  return !engine_.audio().muted();
}
bool GameProbe::vibrationOn() const {
  return engine_.haptics().enabled();
}

std::optional<int32_t> GameProbe::storedLevel() const {
  const engine::Settings& settings = engine_.settings();
  // Tells a stored level 1 from nothing stored; state() merges the two again by writing 1 for
  // both.
  if (!settings.hasKey(KeepVariables::kLevelKey)) return std::nullopt;
  return settings.getInt(KeepVariables::kLevelKey, 1);
}

engine::Json GameProbe::state() const {
  engine::Json j;
  j["level"] = level();
  j["storedLevel"] = storedLevel().value_or(1);
  j["levelText"] = levelLabel();
  j["timeScale"] = timeScale();
  const engine::Vec3 at = leaderPosition();
  j["leader"] = {at.x, at.y, at.z};
  j["crowd"] = crowdSize();
  j["score"] = score();
  j["victory"] = victory();
  j["gameOver"] = gameOver();
  j["sound"] = soundOn();
  j["vibration"] = vibrationOn();
  return j;
}

std::optional<FrontBallContact> GameProbe::frontBallContact() const {
  const ObjectList& crowd = BallList::staticBallList;
  // The empty test guards front(), which must not be called on an empty list.
  if (!crowd || crowd->empty() || !crowd->front()) return std::nullopt;
  const SavePosData* ball = savePosOf(*crowd->front());
  if (!ball) return std::nullopt;
  return FrontBallContact{crowd->front(), ball->savePosCollide};
}

bool GameProbe::leaderFell() const {
  const SceneObject* leader = found().leader;
  const auto* bounce = leader ? leader->getComponent<BounceMovement>() : nullptr;
  return bounce && bounce->fall;
}

bool GameProbe::levelComplete() const {
  const SceneObject* o = found().controller;
  const auto* flow = o ? o->getComponent<SceneManagement>() : nullptr;
  return flow && flow->isUserCompleteLevel;
}

float GameProbe::trackProgress() const {
  const SceneObject* o = found().progress;
  const auto* progress = o ? o->getComponent<LevelProgress>() : nullptr;
  // A scene without the progress object reads as 0, the same as an attempt that has made no
  // headway.
  return progress ? progress->best() : 0.0f;
}

}  // namespace crowdhop::scenes
