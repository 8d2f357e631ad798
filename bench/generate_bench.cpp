// Track generation: one GenerateLevel of the longest track (45 rows) from the game's own
// platform and finish templates, including the clean-up of the track before it and the freeing
// of that track's objects, as every load of the game scene does.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/lists.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "level/platform_generator.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop {
namespace {

// Seeded draws, except that the row count is always the longest.
class LongestTrack final : public engine::Random {
 public:
  explicit LongestTrack(uint64_t seed) : pcg_(seed) {}
  int32_t range(int32_t first, int32_t second) override {
    if (first == 17 && second == 46) return 45;
    return pcg_.range(first, second);
  }
  float range(float a, float b) override { return pcg_.range(a, b); }
  void seed(uint64_t s) override { pcg_.seed(s); }

 private:
  engine::Pcg32 pcg_;
};

void BM_GenerateLevel45Rows(benchmark::State& state) {
  const scenes::Game game;
  engine::EngineConfig cfg;
  cfg.classConstructors = scenes::gameClassConstructors();
  cfg.quietLog = true;
  engine::Engine engine(std::move(cfg));
  game.install(engine);
  engine.setRandom(std::make_unique<LongestTrack>(7));
  KeepVariables::level = 2;

  engine::Scene& scene = engine.scene();
  const engine::ObjectTemplate& platform = game.assets().platform;
  engine::SceneObject& start =
      scene.instantiate(platform, {0.0f, 0.0f, scenes::kStartPlatformZ}, platform.rotation);
  // The generator is driven directly rather than through its creation step, so the same
  // component builds track after track.
  auto& gen = scene.create("PlatformGenerator").addComponent<PlatformGenerator>();
  gen.platformPrefab = &platform;
  gen.finishPlatformPrefab = &game.assets().finish;

  int64_t platforms = 0;
  for (auto _ : state) {
    auto list = newList<engine::SceneObject*>();
    list->push_back(&start);
    BounceMovement::platformStaticList = list;
    gen.zPos = 1.45f;
    gen.minMultiplierPlatform = 0;
    gen.maxMnayMultiplierPlatform = 0;
    gen.totalMultiplier = 1;
    gen.lastSubstract = 1;
    gen.GenerateLevel();
    scene.collectGarbage();
    platforms += static_cast<int64_t>(KeepVariables::savedPlatformGameObjectList->size());
    benchmark::DoNotOptimize(gen.howManyPlatform);
  }
  state.counters["platforms"] =
      benchmark::Counter(static_cast<double>(platforms), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateLevel45Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdhop
