// The memory of a game-shaped crowd ball, built from the game's own ball template (the root with
// its sphere collider and SavePos, the visible child with its mesh renderer) once its sampling
// routine waits: the growth of the resident set per ball between two crowd sizes, beside the heap
// bytes and the sizes of the parts, so that a figure above the goal shows where it goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "crowd/save_pos.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

#include "heap_in_use.hpp"

namespace crowdhop {
namespace {

// Resident bytes of the process now.
double residentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void addBalls(engine::Engine& e, const engine::ObjectTemplate& ball, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    e.scene().instantiate(ball, {static_cast<float>(i % 7), 1.0f, static_cast<float>(i / 7)},
                          engine::Quat::identity());
  e.runFrame({}, 1.0 / 60.0);  // first frames: every sampling routine is waiting now
}

struct Measured {
  double rssPerBall = 0.0, heapPerBall = 0.0;
  bool done = false;
};

// The slope is taken from a first quarter to the full crowd, so that memory the allocator held
// from earlier work, reused by the first balls, does not count as free. Memory freed by a
// measurement stays with the process and would be reused by the next one without the resident
// set growing, so the first measurement (this file's benchmark runs first in the program) is
// the one reported for every repetition.
void BM_BallTemplateMemory(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  const scenes::Game game;
  static Measured measured;
  double& rssPerBall = measured.rssPerBall;
  double& heapPerBall = measured.heapPerBall;
  for (auto _ : state) {
    if (measured.done) continue;
    engine::EngineConfig cfg;
    cfg.classConstructors = scenes::gameClassConstructors();
    cfg.quietLog = true;
    auto e = std::make_unique<engine::Engine>(std::move(cfg));
    game.install(*e);  // the game's gravity and collision layers: crowd balls touch no balls
    e->time().setTimeScale(1.0f);
    const engine::ObjectTemplate& ball = game.assets().ball;
    addBalls(*e, ball, 0, balls / 4);
    const double rss0 = residentBytes(), heap0 = static_cast<double>(bench::heapInUse());
    addBalls(*e, ball, balls / 4, balls);
    const double added = static_cast<double>(balls - balls / 4);
    rssPerBall = (residentBytes() - rss0) / added;
    heapPerBall = (static_cast<double>(bench::heapInUse()) - heap0) / added;
    if (e->routines().waitingCount() < balls) state.SkipWithError("sampling routines not waiting");
    state.PauseTiming();
    e.reset();
    measured.done = true;
    state.ResumeTiming();
  }
  state.counters["bytes_per_ball"] = rssPerBall;
  state.counters["heap_per_ball"] = heapPerBall;
  // The fixed parts: two scene objects, the collider and the two components.
  state.counters["objects_2x"] = 2.0 * static_cast<double>(sizeof(engine::SceneObject));
  state.counters["collider"] = static_cast<double>(sizeof(engine::SphereCollider));
  state.counters["save_pos"] = static_cast<double>(sizeof(SavePos));
  state.counters["mesh_renderer"] = static_cast<double>(sizeof(engine::MeshRenderer));
}

BENCHMARK(BM_BallTemplateMemory)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdhop
