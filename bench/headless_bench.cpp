// Headless autoplay as a bot or tool runs it: the program built without the window, started
// afresh for one attempt (start-up included), timed from spawn to exit; the game time played is
// the frame count of a trace written by one untimed run before, at 60 frames per second (the
// same seed plays the same frames). Reported as how many times faster than real time the
// attempt ran.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace crowdhop {
namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments, its output thrown away; returns whether it exited 0.
bool runQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t lineCount(const fs::path& p) {
  std::ifstream in(p);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Arguments: level, seed.
void BM_HeadlessAutoplay(benchmark::State& state) {
  const std::string level = std::to_string(state.range(0));
  const std::string seed = std::to_string(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("crowdhop-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path trace = dir / "trace.jsonl";
  auto play = [&](bool withTrace) {
    fs::remove(dir / "analytics.jsonl");
    std::ofstream(dir / "settings.txt") << "crowdhop-settings 1\nlevel " << level << "\nend\n";
    std::vector<std::string> args = {CROWDHOP_HEADLESS_BINARY,
                                     "--headless",
                                     "--autoplay",
                                     "--attempts",
                                     "1",
                                     "--seed",
                                     seed,
                                     "--data-dir",
                                     dir.string()};
    if (withTrace) args.insert(args.end(), {"--trace", trace.string()});
    return runQuiet(args);
  };
  if (!play(true)) {
    state.SkipWithError("the headless program failed");
    return;
  }
  const size_t frames = lineCount(trace);
  double wall = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = play(false);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
      state.SkipWithError("the headless program failed");
      break;
    }
    state.SetIterationTime(s);
    wall += s;
  }
  fs::remove_all(dir);
  if (state.iterations() == 0 || frames == 0) return;
  const double played = static_cast<double>(frames) / 60.0;
  state.counters["played_s"] = played;
  state.counters["x_real_time"] = played / (wall / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_HeadlessAutoplay)
    ->Args({1, 1})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessAutoplay)
    ->Args({6, 38})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdhop
