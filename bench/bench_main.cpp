// The benchmark program's entry point. Runs every registered benchmark, then prints the crowd
// step's goal ratios computed from this one run (ns per ball of ours against both Bullet routes and
// against the streaming floor), so the figures compared come from the same machine state.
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
      auto it = r.counters.find("ns_per_ball");
      if (it == r.counters.end()) continue;
      // With repetitions the median stands for the benchmark; otherwise the last run does.
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians_[r.run_name.str()] = it->second.value;
      } else {
        last_[r.run_name.str()] = it->second.value;
      }
    }
  }

  void printSummary() const {
    bool header = false;
    for (const char* size : {"1000", "10000", "100000"}) {
      const double* ours = find(std::string("BM_CrowdStepOurs/") + size);
      const double* floor = find(std::string("BM_CrowdStepStreamingFloor/") + size);
      const double* bullet = find(std::string("BM_CrowdStepBullet/") + size);
      const double* contactTest = find(std::string("BM_CrowdStepBulletContactTest/") + size);
      if (!ours || (!floor && !bullet && !contactTest)) continue;
      if (!header)
        std::printf(
            "\nCrowd contact step, ns per ball (goals at 100000: Bullet/ours >= 8, ours/floor <= "
            "30)\n");
      header = true;
      std::printf("  %6s balls: ours %.2f", size, *ours);
      if (floor) std::printf(", floor %.2f (ours/floor %.1f)", *floor, *ours / *floor);
      if (bullet) std::printf(", Bullet %.2f (Bullet/ours %.2f)", *bullet, *bullet / *ours);
      if (contactTest)
        std::printf(", Bullet contactTest %.2f (contactTest/ours %.2f)", *contactTest,
                    *contactTest / *ours);
      std::printf("\n");
    }
  }

 private:
  const double* find(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return &it->second;
    if (auto it = last_.find(name); it != last_.end()) return &it->second;
    return nullptr;
  }
  std::map<std::string, double> medians_, last_;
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
