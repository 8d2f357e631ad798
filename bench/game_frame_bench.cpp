// The game's own work of a frame (the engine's frame: the physics steps with the crowd's rules,
// the frame steps and routines; and the frame building: the snapshots and gathering what to
// draw), no GL: the benchmarks' play of level 6 (bench/game_play.hpp) at its 960-ball and its
// 2,880-ball stretch, timed in samples of many frames. The web build's benchmark page times the
// same frames of the same play in the browser (tests/web/bench.mjs runs both, in turn).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game_play.hpp"

namespace crowdhop {
namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs.empty() ? 0.0 : xs[xs.size() / 2];
}

// One iteration is one play through both stretches (the bot's input recorded by an untimed play
// before the first). Beside each stretch's frame work, the building of its last frame alone.
void BM_GameFrameWork(benchmark::State& state) {
  static const scenes::Game game;
  static std::vector<engine::InputFrame> script;
  std::vector<double> perWindow[std::size(bench::kWindows)];
  std::vector<double> building[std::size(bench::kWindows)];
  for (auto _ : state) {
    const auto times = bench::timeWindows(game, script, nowMs);
    if (times.empty()) {
      state.SkipWithError("a stretch of the play no longer holds the crowd it names");
      return;
    }
    double ms = 0;
    for (size_t w = 0; w < times.size(); ++w) {
      const double m = median(times[w].frame);
      perWindow[w].push_back(m);
      building[w].push_back(median(times[w].building));
      ms += m * static_cast<double>(bench::kWindows[w].count);
    }
    state.SetIterationTime(ms / 1000.0);
  }
  for (size_t w = 0; w < std::size(bench::kWindows); ++w) {
    const std::string crowd = std::to_string(bench::kWindows[w].crowd);
    state.counters["ms_per_frame_" + crowd] = median(perWindow[w]);
    state.counters["building_ms_" + crowd] = median(building[w]);
  }
}
BENCHMARK(BM_GameFrameWork)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdhop
