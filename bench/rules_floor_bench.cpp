// The least the crowd's rules can cost per step on the flattest data (rules_floor.hpp), timed
// alone; the game-step benchmark times the same beside its game and bare steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

#include "crowd_sizes.hpp"
#include "rules_floor.hpp"

namespace crowdhop {
namespace {

void BM_GameRulesFloor(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  bench::RulesFloor floor(balls);
  bench::RulesFloor::Clock::duration chainTotal{}, total{};
  for (auto _ : state) {
    bench::RulesFloor::Clock::duration chain{};
    const auto t = floor.step(chain);
    chainTotal += chain;
    total += t;
    state.SetIterationTime(std::chrono::duration<double>(t).count());
  }
  auto nsPerBall = [&](bench::RulesFloor::Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return static_cast<double>(ns) / static_cast<double>(state.iterations()) /
           static_cast<double>(balls);
  };
  state.counters["ns_per_ball"] = nsPerBall(total);
  state.counters["chain_ns_per_ball"] = nsPerBall(chainTotal);
  state.counters["routines_ns_per_ball"] = nsPerBall(total - chainTotal);
  state.counters["step_ms"] = nsPerBall(total) * static_cast<double>(balls) * 1e-6;
  state.counters["waiting"] = static_cast<double>(floor.waiting());
}

BENCHMARK(BM_GameRulesFloor)->Apply(bench::crowdSizes)->UseManualTime();

}  // namespace
}  // namespace crowdhop
