// Soak: many headless autoplay attempts in one game, as a long session would play them, with the
// heap measured at the start of every attempt. Run under the sanitizer build too, where every
// stray access of a long session is caught. Split into shards so each stays short.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <vector>

#include "engine/chunk_alloc.hpp"
#include "engine/engine.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/headless_runner.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in use (its allocator replaces malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace crowdhop {
namespace {

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // The engine's large blocks come from regions of its own, which malloc does not count.
  return mallinfo2().uordblks + engine::chunkStats().inUseBytes;
#endif
}

constexpr int kAttemptsPerShard = 15;

class Soak : public ::testing::TestWithParam<uint64_t> {};

TEST_P(Soak, ManyAttemptsInOneSessionKeepTheHeapFlat) {
  auto loaded = scenes::loadDesignerValues(CROWDHOP_SOURCE_DIR "/assets/scene.toml");
  ASSERT_TRUE(std::holds_alternative<scenes::DesignerValues>(loaded));
  const scenes::Game game(std::get<scenes::DesignerValues>(loaded));
  engine::EngineConfig cfg;
  cfg.seed = GetParam();
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine engine(std::move(cfg));
  game.install(engine);

  // The heap as each attempt begins (its scene just built).
  std::vector<size_t> atStart;
  long long load = -1;
  engine.setFrameInputListener([&](const engine::InputFrame&, double) {
    if (engine.scenes().loadCount() != load) {
      load = engine.scenes().loadCount();
      atStart.push_back(heapInUse());
    }
  });
  engine.start(scenes::kBootScene);
  headless::AutoplayBot bot;
  headless::HeadlessOptions h;
  h.attempts = kAttemptsPerShard;
  h.seed = GetParam();
  std::ostringstream err;
  ASSERT_EQ(headless::runHeadless(engine, &bot, h, err), 0) << err.str();
  engine.setFrameInputListener(nullptr);

  // Pools keep what the largest crowd so far needed, and tracks differ in length from level to
  // level, so the heap may set a new high now and then; a leak sets one at nearly every attempt.
  ASSERT_GE(atStart.size(), static_cast<size_t>(kAttemptsPerShard));
  constexpr size_t kWarmUp = 3;
  constexpr size_t kNewHighBytes = 8 * 1024;
  size_t high = *std::max_element(atStart.begin(), atStart.begin() + kWarmUp + 1);
  int newHighs = 0, checked = 0;
  for (size_t i = kWarmUp + 1; i < atStart.size(); ++i, ++checked) {
    if (atStart[i] > high + kNewHighBytes) ++newHighs;
    high = std::max(high, atStart[i]);
  }
  std::ostringstream all;
  for (size_t b : atStart) all << b << " ";
  EXPECT_LE(newHighs, checked / 4) << "heap at each attempt start: " << all.str();
  EXPECT_LE(atStart.back(), 2 * atStart[kWarmUp]) << "heap at each attempt start: " << all.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak,
                         ::testing::Values(101, 202, 303, 404, 505, 606, 707, 808, 909, 1010, 1111,
                                           1212),
                         [](const ::testing::TestParamInfo<uint64_t>& seed) {
                           return "Seed" + std::to_string(seed.param);
                         });

}  // namespace
}  // namespace crowdhop
