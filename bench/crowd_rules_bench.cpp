// The crowd's two per-ball rules timed alone, each over a crowd of the game's ball template: the
// size pulse of a crowd that is all growing (one frame with no physics step and no routine due,
// so the frame steps and the frame passes are all it runs) and the follower chain over a crowd in
// a line (the leader's physics step called by itself, a quarter of the balls carrying their
// contact marker). Before each timed frame or step the caches are flushed by a pass over memory
// larger than the L3, as in a game step of a large crowd, where the physics and the other rules
// have gone over far more than the caches hold in between. Figures in ns per ball.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "crowd/ball_list.hpp"
#include "crowd/save_pos.hpp"
#include "engine/engine.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/templates.hpp"

namespace crowdhop {
namespace {

using engine::SceneObject;
using engine::Vec3;
using Clock = std::chrono::steady_clock;

const scenes::DesignerValues kShipped;

// An engine with the game's class construction and physics, its scene empty but for a crowd of
// the ball template in a line along the track, in a holder's list (the front ball first).
struct Crowd {
  explicit Crowd(size_t balls) : engine(config()) {
    engine.scenes().addScene(1, "game", [](engine::Scene&) {});
    engine.start(1);
    engine.time().setTimeScale(1.0f);
    scenes::setUpPhysics(engine.physics(), kShipped.gravity);
    scenes::buildTemplates(assets, kShipped);
    engine::Scene& scene = engine.scene();
    leader = &scene.create("Player").addComponent<BounceMovement>(kShipped.followSpeed);
    auto& holder = scene.create("BallList").addComponent<BallList>();
    for (size_t i = 0; i < balls; ++i) {
      const Vec3 at{static_cast<float>(i % 301) / 100.0f, 1.0f, -0.01f * static_cast<float>(i)};
      SceneObject& b = scene.instantiate(assets.ball, at, engine::Quat::identity());
      holder.ballList->push_back(&b);
      savePos.push_back(b.getComponent<SavePos>());
    }
    engine.runFrame({}, 0.0);  // first-frame steps: every ball samples and starts growing
  }

  static engine::EngineConfig config() {
    engine::EngineConfig cfg;
    cfg.classConstructors = scenes::gameClassConstructors();
    cfg.quietLog = true;
    return cfg;
  }

  scenes::GameAssets assets;  // outlives the engine's scene
  engine::Engine engine;
  BounceMovement* leader = nullptr;
  std::vector<SavePos*> savePos;
};

// More than the largest L3 the benchmarks run on.
void flushCaches() {
  static std::vector<char> junk(64 << 20);
  for (size_t i = 0; i < junk.size(); i += 64) ++junk[i];
  benchmark::ClobberMemory();
}

void report(benchmark::State& state, Clock::duration total, size_t balls) {
  const double ns = std::chrono::duration<double, std::nano>(total).count();
  state.counters["ns_per_ball"] =
      ns / static_cast<double>(state.iterations()) / static_cast<double>(balls);
}

void BM_SizePulseAlone(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  Crowd crowd(balls);
  const float scale = kShipped.ballBodyScale;
  Clock::duration total{};
  for (auto _ : state) {
    for (SavePos* s : crowd.savePos) {
      if (SceneObject* body = s->object().child(0)) body->setLocalScale({scale, scale, scale});
      s->startGrowing();
    }
    flushCaches();
    const Clock::time_point t0 = Clock::now();
    crowd.engine.runFrame({}, 0.0);
    const Clock::duration d = Clock::now() - t0;
    total += d;
    state.SetIterationTime(std::chrono::duration<double>(d).count());
  }
  report(state, total, balls);
}

void BM_FollowerChainAlone(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  Crowd crowd(balls);
  for (size_t i = 0; i < crowd.savePos.size(); ++i) {
    SavePos& s = *crowd.savePos[i];
    s.savePosCollide = s.savePos + Vec3{0.0f, 0.0f, 5.0f};
    s.collideBounce = i % 4 == 0;
  }
  crowd.leader->onPhysicsStep();  // the chain notes what it found of every ball
  Clock::duration total{};
  for (auto _ : state) {
    flushCaches();
    const Clock::time_point t0 = Clock::now();
    crowd.leader->onPhysicsStep();
    const Clock::duration d = Clock::now() - t0;
    total += d;
    state.SetIterationTime(std::chrono::duration<double>(d).count());
  }
  report(state, total, balls);
}

// Crowds far beyond the L2, where flushing the caches before each step is what a game step meets;
// a fixed number of iterations, since each one flushes 64 MB.
void largeCrowds(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SizePulseAlone)->Apply(largeCrowds);
BENCHMARK(BM_FollowerChainAlone)->Apply(largeCrowds);

}  // namespace
}  // namespace crowdhop
