// Game benchmark: one whole step of the game with a crowd of 1,000 to 1,000,000 balls on the
// longest track (45 rows), timed beside the engine's bare physics step over the same spheres.
//
// The game's step is one engine frame holding one physics step, all of it timed: the leader's
// physics step (sideways steering and the follower chain over the whole crowd, with its tags),
// the physics world step, the contacts it began, delivered to the leader, the balls' SavePos and
// the platforms' gates, then every ball's frame work (SavePos's size pulse) and the routines that
// are due (each ball samples its position every 0.07 s). The bare step is the same engine frame
// over the same spheres, boxes and leader body with no game component at all, charged for moving
// its balls where the game's chain takes them (run by run of the spheres' positions, the
// cheapest way the engine moves a crowd), as the game is charged for its chain's moves.
//
// A settled crowd has finished the size pulse each ball makes in its first second; a growing one
// is all new, as right after a gate multiplied it, and every ball's body grows in the step.
//
// Every timed step starts from the same state: the crowd spread along the track's hops, one ball
// in 30 about to land (a hop takes 30 steps), so the step begins N / 30 platform contacts; a
// quarter of the balls carry their contact marker, so both of the chain's targets are used. Each
// follower's trail point is where the chain will take it, so both worlds end the step with the
// same spheres in the same places and begin the same contacts. Between timed steps, untimed, the
// state is put back and one bare physics step over it renews what touches what.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/helpers.hpp"
#include "common/lists.hpp"
#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "crowd_sizes.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/pool.hpp"
#include "engine/visuals.hpp"
#include "motion/bounce_movement.hpp"
#include "rules_floor.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/templates.hpp"

namespace crowdhop {
namespace {

using engine::InputFrame;
using engine::SceneObject;
using engine::Vec3;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 45;  // the longest track; with the start platform, 45 hops
constexpr int kHopSteps = 30;
constexpr float kRowStep = 8.0f;
constexpr float kStartZ = -6.55f;
constexpr float kLanded = 0.95f;  // centre height of a ball that has just landed: 0.05 deep
constexpr float kApex = 2.0f;     // of a hop, above the landing height
using scenes::kCrowdLayer;
using scenes::kLeaderLayer;
const scenes::DesignerValues kShipped;  // the shipped designer values
constexpr int kMarkerEvery = 4;         // the marker lasts 0.15 s of every 0.6 s hop
constexpr size_t kLeaderRow = 5;        // track list entry the leader comes down on
constexpr float kDt = engine::Time::kFixedDeltaTime;

// Where everything stands when a timed step begins, and where the chain takes each ball.
struct Layout {
  std::vector<Vec3> platforms;  // the start platform, then the rows, then the finish
  std::vector<Vec3> before, after;
  Vec3 leaderAt, leaderVelocity;

  explicit Layout(size_t balls) {
    for (int r = 0; r <= kRows + 1; ++r)
      platforms.push_back({0.0f, 0.0f, kStartZ + kRowStep * static_cast<float>(r)});
    // Ball 0, the front ball, trails the leader from above; ball i >= 1 is at phase (i - 1) % 30
    // of the hop from row (i - 1) / 30 % 45 to the next, on its own sideways line.
    const Vec3 leaderRow = platforms[kLeaderRow];
    leaderAt = {0.0f, 1.15f, leaderRow.z - 0.2f};
    leaderVelocity = {0.0f, -9.0f, kRowStep / 0.6f};
    before.push_back(leaderAt + Vec3{0.0f, 2.0f, -1.0f});
    after.push_back(before.back());  // moved by the chain towards the leader; nothing to match
    for (size_t i = 1; i < balls; ++i) {
      const size_t k = (i - 1) % kHopSteps;
      const size_t hop = (i - 1) / kHopSteps % kRows;
      const float side = static_cast<float>(static_cast<int>(i * 7919u % 301u) - 150) / 100.0f;
      before.push_back(hopPoint(hop, k, side));
      after.push_back(hopPoint(hop, k + 1, side));
    }
  }

  Vec3 hopPoint(size_t hop, size_t k, float side) const {
    const float p = static_cast<float>(k) / kHopSteps;
    const Vec3 from = platforms[hop] + Vec3{side, kLanded, 0.0f};
    const Vec3 to = platforms[hop + 1] + Vec3{side, kLanded, 0.0f};
    return from + (to - from) * p + Vec3::up() * (4.0f * kApex * p * (1.0f - p));
  }
};

// The class-wide fields are shared by every engine in the process: only the game's world runs
// class construction, so that building the bare world leaves the game's track and crowd alone.
engine::EngineConfig benchConfig(bool game) {
  engine::EngineConfig cfg;
  if (game) cfg.classConstructors = scenes::gameClassConstructors();
  cfg.quietLog = true;
  return cfg;
}

// One world: the game's, with its components, or the bare one with the same physics parts.
class World {
 public:
  World(const Layout& layout, bool game, bool growing = false)
      : layout_(layout), game_(game), growing_(growing), engine_(benchConfig(game)) {
    engine_.scenes().addScene(1, "game", [](engine::Scene&) {});
    engine_.start(1);
    engine_.time().setTimeScale(1.0f);
    engine::Physics& physics = engine_.physics();
    scenes::setUpPhysics(physics, kShipped.gravity);
    scenes::buildTemplates(assets_, kShipped);
    engine::Scene& scene = engine_.scene();

    std::vector<SceneObject*> track;
    for (size_t r = 0; r < layout.platforms.size(); ++r) {
      const bool finish = r + 1 == layout.platforms.size();
      track.push_back(&platform(layout.platforms[r], finish));
    }
    track.pop_back();  // the finish stands at the end; no ball reaches it here

    leader_ = &scene.create("Player");
    physics.addSphere(*leader_, kShipped.leaderRadius, kLeaderLayer);
    engine::RigidBody& body = physics.addBody(*leader_);
    body.useGravity = true;
    body.bounciness = 0.0f;
    if (game_) {
      bounce_ = &leader_->addComponent<BounceMovement>(kShipped.followSpeed);
      bounce_->platformList->push_back(track[0]);
    }

    BallList* holder = game_ ? &scene.create("BallList").addComponent<BallList>() : nullptr;
    for (size_t i = 0; i < layout.before.size(); ++i) {
      SceneObject& b = game_ ? scene.instantiate(assets_.ball, layout.before[i], {}) : bareBall();
      if (game_) savePos_.push_back(b.getComponent<SavePos>());
      balls_.push_back(&b);
      if (holder) holder->ballList->push_back(&b);
      const uint32_t sphere = b.sphereCollider()->id;
      if (i == 0) firstSphere_ = sphere;
      if (sphere != firstSphere_ + i)
        throw std::logic_error("the crowd's spheres were not made in a row");
    }

    engine_.runFrame({}, 0.0);  // creation and first-frame steps
    if (game_) {
      for (size_t i = 1; i < track.size(); ++i)
        BounceMovement::platformStaticList->push_back(track[i]);
      // A finger held 25 px right of where it began: the leader steers towards x = 0.5.
      engine_.runFrame(touch(engine::TouchPhase::Began, 500.0f), 0.0);
      engine_.runFrame(touch(engine::TouchPhase::Moved, 525.0f), 0.0);
      if (!growing_) {
        for (SavePos* s : savePos_) {
          s->increaseSize = false;
          if (SceneObject* b = s->object().child(0))
            b->setLocalScale({SavePos::kRestScale, SavePos::kRestScale, SavePos::kRestScale});
        }
        engine_.runFrame(held_, 0.0);  // the settled balls leave the size pulse
      }
    }
  }

  // Puts the starting state back, untimed, and lets a bare physics step note what touches.
  void reset() {
    const std::vector<Vec3>& at = layout_.before;
    for (size_t i = 0; i < balls_.size(); ++i) balls_[i]->setPosition(at[i]);
    if (game_) {
      // Ball i follows the trail point (or marked contact point) of ball i - 1.
      const std::vector<Vec3>& next = layout_.after;
      if (growing_) {
        const float scale = kShipped.ballBodyScale;
        for (SavePos* s : savePos_) {
          if (SceneObject* b = s->object().child(0)) b->setLocalScale({scale, scale, scale});
          s->startGrowing();
        }
      }
      for (size_t i = 0; i + 1 < savePos_.size(); ++i) {
        SavePos& s = *savePos_[i];
        s.savePos = next[i + 1];
        s.savePosCollide = next[i + 1];
        s.collideBounce = i % kMarkerEvery == 0;
      }
    }
    // Out of reach while what touches is noted, so that its landing begins a contact again.
    leader_->setPosition(layout_.leaderAt + Vec3{0.0f, 50.0f, 0.0f});
    engine_.physics().step(kDt);
    placeLeader();
    engine_.audio().takeCommands();
  }

  // Nothing moves the bare world's balls: they are put where the game's chain takes them, run by
  // run of their spheres' positions (they were made in a row), the cheapest way the engine moves
  // a crowd. Returns how long that took: the least that any moving crowd costs on top of the
  // bare step, which the bare step is charged for, as the game is for its chain's moves.
  Clock::duration moveBalls() {
    const Clock::time_point t0 = Clock::now();
    engine::Physics& physics = engine_.physics();
    const Vec3* at = layout_.after.data();
    for (size_t done = 0; done < balls_.size();) {
      uint32_t count = 0;
      Vec3* const run = physics.spherePositions(firstSphere_ + static_cast<uint32_t>(done), count);
      const size_t end = std::min(balls_.size(), done + count);
      for (size_t i = done; i < end; ++i) run[i - done] = at[i];
      done = end;
    }
    balls_[0]->setPosition(frontAfter_);
    return Clock::now() - t0;
  }
  // The same moves through each ball's object, as game code that holds objects makes them.
  Clock::duration moveBallsThroughObjects() {
    const Clock::time_point t0 = Clock::now();
    const std::vector<Vec3>& at = layout_.after;
    for (size_t i = 1; i < balls_.size(); ++i) balls_[i]->setPosition(at[i]);
    balls_[0]->setPosition(frontAfter_);
    return Clock::now() - t0;
  }

  // One frame holding exactly one physics step; returns the whole frame's time.
  Clock::duration step() {
    const Clock::time_point t0 = Clock::now();
    engine_.runFrame(held_, static_cast<double>(kDt));
    return Clock::now() - t0;
  }

  // What the step did, to hold the two worlds to the same work.
  size_t began() { return engine_.physics().events().size(); }
  int nextTarget() const { return bounce_ ? bounce_->nextTarget : -1; }
  Vec3 ballAt(size_t i) const { return balls_[i]->position(); }
  void setFrontAfter(Vec3 p) { frontAfter_ = p; }

 private:
  // The game's platform and finish templates (their gates neutral, as the template leaves
  // them: the crowd keeps its size from step to step), or the same collider alone.
  SceneObject& platform(Vec3 at, bool finish) {
    engine::Scene& scene = engine_.scene();
    if (game_) return scene.instantiate(finish ? assets_.finish : assets_.platform, at, {});
    SceneObject& p = scene.create(finish ? "FinishPlatform" : "Platform");
    p.setTag(finish ? tags::finish() : tags::platform());
    p.setPosition(at);
    scenes::addPlatformCollider(scene, p, finish ? scenes::kFinishSize : scenes::kPlatformSize);
    return p;
  }

  // A crowd ball's sphere and body, with no component.
  SceneObject& bareBall() {
    SceneObject& b = engine_.scene().create("CrowdBall");
    b.setTag(tags::ballFollow());
    engine_.physics().addSphere(b, kShipped.ballRadius, kCrowdLayer);
    const float scale = kShipped.ballBodyScale;
    scenes::meshChild(engine_.scene(), "Body", b, engine::MeshKind::Sphere, Vec3::zero(),
                      {scale, scale, scale}, {});
    return b;
  }

  void placeLeader() {
    leader_->setPosition(layout_.leaderAt);
    engine::RigidBody& body = *leader_->rigidBody();
    body.velocity = layout_.leaderVelocity;
    body.freezeAll = false;
    if (bounce_) bounce_->nextTarget = static_cast<int32_t>(kLeaderRow);
  }

  static InputFrame touch(engine::TouchPhase phase, float x) {
    InputFrame f;
    f.touches.push_back({0, phase, {x, 800.0f}});
    return f;
  }

  const Layout& layout_;
  bool game_;
  bool growing_;
  scenes::GameAssets assets_;  // outlives the engine's scene
  engine::Engine engine_;
  SceneObject* leader_ = nullptr;
  BounceMovement* bounce_ = nullptr;
  std::vector<SceneObject*> balls_;
  std::vector<SavePos*> savePos_;
  uint32_t firstSphere_ = 0;
  InputFrame held_ = touch(engine::TouchPhase::Stationary, 525.0f);
  Vec3 frontAfter_;
};

double nsPerBall(Clock::duration total, benchmark::State& state, size_t balls) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(total).count();
  return static_cast<double>(ns) / static_cast<double>(state.iterations()) /
         static_cast<double>(balls);
}

void gameStep(benchmark::State& state, bool growing) {
  const auto balls = static_cast<size_t>(state.range(0));
  const Layout layout(balls);
  World game(layout, true, growing);
  World bare(layout, false);

  // One step of each to check that they do the same physics work.
  game.reset();
  game.step();
  bare.setFrontAfter(game.ballAt(0));
  bare.reset();
  bare.moveBalls();
  bare.step();
  const size_t expected = 1 + (balls - 1) / kHopSteps;  // the leader and every landing ball
  if (game.began() != expected || bare.began() != expected) {
    const std::string why = "began contacts: game " + std::to_string(game.began()) + ", bare " +
                            std::to_string(bare.began()) + ", expected " + std::to_string(expected);
    state.SkipWithError(why.c_str());
    return;
  }
  for (size_t i = 1; i < balls; ++i) {
    if (!samePosition(game.ballAt(i), layout.after[i])) {
      state.SkipWithError("the chain did not take a ball where the layout says");
      return;
    }
  }

  // The same crowd's rules on flat arrays, timed beside the two worlds in every iteration. The
  // three take turns to go first. Each world's state is put back, untimed, before its step.
  bench::RulesFloor floor(balls);
  Clock::duration gameTotal{}, bareTotal{}, moveTotal{}, objectMoveTotal{}, floorTotal{};
  static int first = 0;  // carried on from one repetition to the next
  for (auto _ : state) {
    Clock::duration g{};
    for (int turn = 0; turn < 3; ++turn) {
      switch ((first + turn) % 3) {
        case 0:
          game.reset();
          g = game.step();
          break;
        case 1:
          bare.reset();
          objectMoveTotal += bare.moveBallsThroughObjects();
          moveTotal += bare.moveBalls();
          bareTotal += bare.step();
          break;
        default: {
          Clock::duration chain{};
          floorTotal += floor.step(chain);
        }
      }
    }
    first = (first + 1) % 3;
    if (game.nextTarget() != static_cast<int>(kLeaderRow) + 1 || game.began() != expected ||
        bare.began() != expected) {
      state.SkipWithError("the game step did not launch the leader or land the crowd");
      break;
    }
    gameTotal += g;
    state.SetIterationTime(std::chrono::duration<double>(g).count());
  }
  const double gameNs = nsPerBall(gameTotal, state, balls);
  const double bareNs = nsPerBall(bareTotal, state, balls);
  const double movedNs = bareNs + nsPerBall(moveTotal, state, balls);
  state.counters["ns_per_ball"] = gameNs;
  state.counters["bare_ns_per_ball"] = bareNs;
  state.counters["bare_moved_ns_per_ball"] = movedNs;
  state.counters["bare_moved_through_objects_ns_per_ball"] =
      bareNs + nsPerBall(objectMoveTotal, state, balls);
  // The bare step charged for its moves, as the game is for its chain's.
  state.counters["game_per_bare"] = gameNs / movedNs;
  state.counters["rules_floor_per_bare"] = (bareNs + nsPerBall(floorTotal, state, balls)) / movedNs;
  state.counters["began_per_step"] = static_cast<double>(expected);
  state.counters["step_ms"] = gameNs * static_cast<double>(balls) * 1e-6;
}

void BM_GameStep(benchmark::State& state) {
  gameStep(state, false);
}
void BM_GameStepGrowing(benchmark::State& state) {
  gameStep(state, true);
}

// The least memory the follower chain can move per step while each ball is a scene object with
// a SavePos and the chain keeps each ball's links: the crowd list (each entry compared with its
// link), the links, the trail head of the ball ahead (read) and the ball's position (read and
// written), laid out as the engine lays them out (the heads in their 32-byte slots side by side,
// the positions in the physics' chunks), with a move towards the trail point. Nothing else: no
// tags, no calls, no branches per ball.
struct alignas(16) TrailSlot {
  TrailHead head;
};
static_assert(sizeof(TrailSlot) == 32);
struct LinkBytes {
  const void* ball;
  Vec3* position;
  const TrailHead* trail;
};

void BM_ChainFloor(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  engine::ChunkedArray<TrailSlot> trails;
  engine::ChunkedArray<Vec3> positions;
  trails.grow(balls);
  positions.grow(balls);
  std::vector<const void*> list(balls);
  std::vector<LinkBytes> links(balls);
  for (size_t i = 0; i < balls; ++i) {
    list[i] = &trails[i];  // any address: it is only compared
    links[i] = {list[i], &positions[i], &trails[i].head};
    trails[i].head.savePos = {static_cast<float>(i % 13), 1.0f, static_cast<float>(i)};
  }
  const float step = kShipped.followSpeed;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    size_t stale = 0;
    for (size_t i = 1; i < balls; ++i) {
      const LinkBytes& link = links[i];
      stale += link.ball != list[i];
      Vec3& p = *link.position;
      p = moveTowards(p, links[i - 1].trail->savePos, step);
    }
    benchmark::DoNotOptimize(stale);
    benchmark::ClobberMemory();
  }
  const Clock::duration total = Clock::now() - t0;
  state.counters["ns_per_ball"] = nsPerBall(total, state, balls);
  state.counters["step_ms"] = nsPerBall(total, state, balls) * static_cast<double>(balls) * 1e-6;
}

BENCHMARK(BM_ChainFloor)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_GameStep)->Apply(bench::crowdSizes)->UseManualTime();
BENCHMARK(BM_GameStepGrowing)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdhop
