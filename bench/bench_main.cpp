// The benchmark program's entry point. Runs every registered benchmark, then prints each goal of
// the crowd-scale work with its figure or ratio from this one run and whether it is met, so the
// figures compared come from the same machine state. With repetitions (`make bench` asks for
// five) each goal is the median of the repetitions' figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.repetitions > repetitions_) repetitions_ = static_cast<int>(r.repetitions);
      std::map<std::string, double>& into =
          r.run_type == Run::RT_Aggregate ? medians_[r.run_name.str()] : last_[r.run_name.str()];
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      for (const auto& [name, counter] : r.counters) into[name] = counter.value;
    }
  }

  void printSummary() const {
    if (repetitions_ > 1)
      std::printf("\nGoals (each the median of %d repetitions)\n", repetitions_);
    else
      std::printf("\nGoals (one run each: --benchmark_repetitions=5 gives medians)\n");
    int shown = 0;
    for (const char* size : {"1000", "10000", "100000", "1000000"}) {
      const std::string n = std::string("/") + size;
      // Every side of the engine step timed side by side in one iteration when that benchmark
      // ran; else ours against the floor from their own benchmarks.
      const std::string beside = "BM_CrowdStepBeside" + n;
      const double* ours = find(beside, "ns_per_ball");
      if (!ours) ours = find("BM_CrowdStepOurs" + n, "ns_per_ball");
      if (!ours) continue;
      std::printf("  engine step, %7s balls, half touching a box: ours %.2f ns per ball\n", size,
                  *ours);
      // Bullet tells nobody of the contacts it finds; ours tells both objects' components. The
      // same step of a world with no components, timed beside, shows what that delivery costs.
      auto telling = [&](const char* counter) {
        if (const double* q = find(beside, counter))
          std::printf("%-52s %10.2f\n", "      the same, ours telling nobody", *q);
      };
      // Both sides are handed the crowd's motion in every step: ours run by run into the
      // engine's arrays of sphere positions, the kernel into its own array. The two parts apart
      // show how much of each total that hand-over is.
      auto parts = [&] {
        const std::string p = "BM_CrowdStepParts" + n;
        const double* motion = find(p, "motion_ns_per_ball");
        const double* step = find(p, "step_ns_per_ball");
        const double* theirMotion = find(p, "reference_motion_ns_per_ball");
        const double* theirStep = find(p, "reference_step_ns_per_ball");
        if (!motion || !step || !theirMotion || !theirStep) return;
        std::printf("%-52s %10.2f\n", "      the step alone, without the motion",
                    *theirStep / *step);
        std::printf("%-52s %10.2f\n", "      the motion handed over, ours / the kernel's",
                    *motion / *theirMotion);
      };
      if (const double* r = find(beside, "kernel_per_ours")) {
        goal("    Bullet kernel / ours", *r, ">=", 1.5);
        telling("kernel_per_ours_telling_nobody");
        parts();
        ++shown;
      }
      if (const double* r = find(beside, "contact_test_per_ours")) {
        goal("    Bullet contactTest / ours", *r, ">=", 3.0);
        telling("contact_test_per_ours_telling_nobody");
        ++shown;
      }
      // A Bullet user's own route, with no goal of its own: it runs beside up to 10,000 balls.
      if (const double* r = find(beside, "world_per_ours")) {
        std::printf("%-52s %10.2f\n", "    Bullet collision world / ours", *r);
        telling("world_per_ours_telling_nobody");
      }
      double r = 0.0;
      if (const double* q = find(beside, "ours_per_floor")) {
        r = *q;
      } else if (const double* f = find("BM_CrowdStepStreamingFloor" + n, "ns_per_ball")) {
        r = *ours / *f;
      } else {
        continue;
      }
      goal("    ours / streaming floor", r, "<=", 5.0), ++shown;
    }
    for (const char* size : {"1000", "10000", "100000", "1000000"}) {
      const std::string name = std::string("BM_GameStep/") + size;
      const double* ratio = find(name, "game_per_bare");
      if (!ratio) continue;
      // The bare step is charged for moving its balls where the game's chain takes them, as the
      // game is: the least any moving crowd pays on top of the physics.
      const std::string label = std::string("  game step / bare step with its moves, ") + size;
      goal(label.c_str(), *ratio, "<=", 2.0), ++shown;
      // The least any layout allows: the crowd's rules done on flat arrays (no scene object, no
      // component) on top of the same bare step, timed beside it.
      if (const double* floor = find(name, "rules_floor_per_bare"))
        std::printf("%-52s %10.2f\n", "    least it can be: (bare + rules floor) / bare moved",
                    *floor);
      const double* bareNs = find(name, "bare_ns_per_ball");
      if (std::string(size) != "1000000") continue;
      if (const double* ms = find(name, "step_ms")) {
        goal("  game step, 1000000 balls, ms", *ms, "<", 25.0);
        // At a million balls, nanoseconds per ball are milliseconds per step. What scene objects
        // with a SavePos allow at best: the bare step and the chain's bytes alone. What any
        // layout allows: the bare step and the rules on flat arrays.
        const double* chain = find("BM_ChainFloor/1000000", "step_ms");
        if (bareNs && chain)
          std::printf("%-52s %10.2f\n", "    least with objects: bare step + chain floor, ms",
                      *bareNs + *chain);
        const double* rules = find("BM_GameRulesFloor/1000000", "step_ms");
        if (bareNs && rules)
          std::printf("%-52s %10.2f\n", "    least it can be: bare step + rules floor, ms",
                      *bareNs + *rules);
      }
    }
    // The same crowd with every ball in its first second, growing (right after a gate).
    for (const char* size : {"1000", "100000", "1000000"}) {
      const std::string name = std::string("BM_GameStepGrowing/") + size;
      if (const double* ratio = find(name, "game_per_bare")) {
        const std::string label = std::string("  growing crowd: game / bare with moves, ") + size;
        std::printf("%-52s %10.2f\n", label.c_str(), *ratio);
      }
    }
    if (const double* ms = find("BM_GameStepGrowing/1000000", "step_ms"))
      goal("  game step, 1000000 growing balls, ms", *ms, "<", 25.0), ++shown;
    if (const double* bytes = find("BM_BallTemplateMemory", "bytes_per_ball")) {
      goal("  game-shaped ball, bytes by resident-set slope", *bytes, "<=", 256.0), ++shown;
      double fixed = 0.0;  // two objects, the collider, SavePos, its trail head, the mesh renderer
      for (const char* part : {"objects_2x", "collider", "save_pos", "trail_head", "mesh_renderer"})
        if (const double* b = find("BM_BallTemplateMemory", part)) fixed += *b;
      std::printf("%-52s %10.2f\n", "    its fixed parts alone, bytes", fixed);
      // What a ball of this shape takes in this object model with none of the game's data: two
      // objects, a sphere, a component on each holding nothing, one waiting routine.
      if (const double* bare = find("BM_BallTemplateMemory", "bare_bytes_per_ball"))
        std::printf("%-52s %10.2f\n", "    least with objects: a bare ball's frame, bytes", *bare);
    }
    if (const double* x = find("BM_HeadlessAutoplay/1/1", "x_real_time"))
      goal("  headless level 1, times real time", *x, ">=", 1000.0), ++shown;
    if (const double* x = find("BM_HeadlessAutoplay/6/38", "x_real_time"))
      goal("  headless level 6 seed 38, times real time", *x, ">=", 200.0), ++shown;
    // The game's frame drawn natively (Mesa's software rasteriser), beside the same canvas
    // drawing only the sky and the track; the browser's side is make bench-web's.
    if (const double* r = find("BM_GameDraw/1600", "full_per_sky_track")) {
      goal("  game frame / sky and track frame, 2,880 balls", *r, "<=", 2.0), ++shown;
      const double* start = find("BM_GameDraw/120", "draw_calls");
      const double* crowd = find("BM_GameDraw/1600", "draw_calls");
      if (start && crowd)
        std::printf("%-52s %4.0f / %3.0f  (goal: no more with the crowd): %s\n",
                    "  draw calls, level start / 2,880 balls", *start, *crowd,
                    *crowd <= *start ? "met" : "not met");
      for (const char* frame : {"120", "1600"})
        if (const double* f = find(std::string("BM_GameDraw/") + frame, "fragments_per_pixel"))
          std::printf("%-52s %10.2f\n",
                      std::string("    fragments shaded per pixel, frame ").append(frame).c_str(),
                      *f);
    }
    if (!shown) std::printf("  (no goal's benchmarks ran)\n");
  }

 private:
  static void goal(const char* what, double value, const char* op, double bound) {
    const bool met = std::string(op) == ">="   ? value >= bound
                     : std::string(op) == "<=" ? value <= bound
                                               : value < bound;
    std::printf("%-52s %10.2f  (goal %s %g): %s\n", what, value, op, bound,
                met ? "met" : "not met");
  }

  // The counter of the run whose name is prefix or starts with prefix and "/".
  const double* find(const std::string& prefix, const char* counter) const {
    for (const auto* runs : {&medians_, &last_}) {
      for (const auto& [name, counters] : *runs) {
        if (name != prefix && name.rfind(prefix + "/", 0) != 0) continue;
        if (auto it = counters.find(counter); it != counters.end()) return &it->second;
      }
    }
    return nullptr;
  }
  std::map<std::string, std::map<std::string, double>> medians_, last_;
  int repetitions_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return 0;
}
