// The memory of a game-shaped crowd ball, built from the game's own ball template (the root with
// its sphere collider and SavePos, the visible child with its mesh renderer) once its sampling
// routine waits: the growth of the resident set per ball between two crowd sizes, beside the heap
// bytes and the sizes of the parts, so that a figure above the goal shows where it goes. Beside
// it, the same for the bare frame of such a ball in this object model: the two objects, the
// sphere, a component on each that holds nothing, and one waiting routine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "crowd/save_pos.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/templates.hpp"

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

// A component with no data of its own, and one whose only work is a routine that waits.
class NoData : public engine::Component {};
class OneRoutine : public engine::Component {
 public:
  void onCreate() override { startRoutine(wait()); }

 private:
  static engine::Routine wait() {
    for (;;) co_await engine::waitSeconds(0.07f);
  }
};

void addBalls(engine::Engine& e, const engine::ObjectTemplate& ball, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    e.scene().instantiate(ball, {static_cast<float>(i % 7), 1.0f, static_cast<float>(i / 7)},
                          engine::Quat::identity());
  e.runFrame({}, 1.0 / 60.0);  // first frames: every sampling routine is waiting now
}

void addBareBalls(engine::Engine& e, const engine::ObjectTemplate&, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    engine::SceneObject& root = e.scene().create("Ball");
    root.setPosition({static_cast<float>(i % 7), 1.0f, static_cast<float>(i / 7)});
    e.physics().addSphere(root, 0.5f, scenes::kCrowdLayer);
    root.addComponent<OneRoutine>();
    e.scene().create("Body", &root).addComponent<NoData>();
  }
  e.runFrame({}, 1.0 / 60.0);
}

struct Measured {
  double rssPerBall = 0.0, heapPerBall = 0.0;
};

// The slope is taken from a first quarter to the full crowd, so that memory the allocator held
// from earlier work, reused by the first balls, does not count as free. Memory freed by a
// measurement stays with the process and would be reused by the next one without the resident
// set growing, so each crowd's engine lives on while the next is measured, and the first
// measurement (this file's benchmark runs first in the program) is the one reported for every
// repetition.
template <class Add>
Measured measure(const scenes::Game& game, size_t balls, Add add,
                 std::vector<std::unique_ptr<engine::Engine>>& keep) {
  engine::EngineConfig cfg;
  cfg.classConstructors = scenes::gameClassConstructors();
  cfg.quietLog = true;
  auto e = std::make_unique<engine::Engine>(std::move(cfg));
  game.install(*e);  // the game's gravity and collision layers: crowd balls touch no balls
  e->time().setTimeScale(1.0f);
  const engine::ObjectTemplate& ball = game.assets().ball;
  add(*e, ball, 0, balls / 4);
  const double rss0 = residentBytes(), heap0 = static_cast<double>(bench::heapInUse());
  add(*e, ball, balls / 4, balls);
  const double added = static_cast<double>(balls - balls / 4);
  Measured m{(residentBytes() - rss0) / added,
             (static_cast<double>(bench::heapInUse()) - heap0) / added};
  if (e->routines().waitingCount() < balls) m.rssPerBall = m.heapPerBall = -1.0;
  keep.push_back(std::move(e));
  return m;
}

void BM_BallTemplateMemory(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  const scenes::Game game;
  static Measured ball, bare;
  static bool done = false;
  for (auto _ : state) {
    if (done) continue;
    std::vector<std::unique_ptr<engine::Engine>> keep;
    ball = measure(game, balls, addBalls, keep);
    bare = measure(game, balls, addBareBalls, keep);
    state.PauseTiming();
    keep.clear();
    done = true;
    state.ResumeTiming();
  }
  if (ball.rssPerBall < 0.0 || bare.rssPerBall < 0.0)
    state.SkipWithError("sampling routines not waiting");
  state.counters["bytes_per_ball"] = ball.rssPerBall;
  state.counters["heap_per_ball"] = ball.heapPerBall;
  state.counters["bare_bytes_per_ball"] = bare.rssPerBall;
  state.counters["bare_heap_per_ball"] = bare.heapPerBall;
  // The fixed parts: two scene objects, the collider, the two components and the trail head (in
  // its 32-byte slot of the small-object slab).
  state.counters["objects_2x"] = 2.0 * static_cast<double>(sizeof(engine::SceneObject));
  state.counters["collider"] = static_cast<double>(sizeof(engine::SphereCollider));
  state.counters["save_pos"] = static_cast<double>(sizeof(SavePos));
  state.counters["trail_head"] = static_cast<double>((sizeof(TrailHead) + 15) / 16 * 16);
  state.counters["mesh_renderer"] = static_cast<double>(sizeof(engine::MeshRenderer));
}

BENCHMARK(BM_BallTemplateMemory)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdhop
