// The window's rumble: a pattern's buzzes as pulses, and requests taken every frame whether or
// not anything can rumble (with nothing plugged in, as on this machine, it stays quiet).
#include "frontend/sdl/sdl_haptics.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/haptics.hpp"

namespace crowdhop::sdl {
namespace {

TEST(SdlHaptics, APatternsBuzzesArePulsesAtTheirOffsets) {
  struct Case {
    const char* what;
    std::vector<int> pattern;
    std::vector<std::pair<int, int>> pulses;  // start, length
  };
  const Case cases[] = {
      {"one buzz", {18}, {{0, 18}}},
      {"buzz, rest, buzz", {40, 60, 40}, {{0, 40}, {100, 40}}},
      {"an empty buzz is a longer rest", {0, 50, 30}, {{50, 30}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const SdlHaptics::Pulse& p : SdlHaptics::pulsesOf(c.pattern))
      got.emplace_back(p.startMs, p.lengthMs);
    EXPECT_EQ(got, c.pulses) << c.what;
  }
}

TEST(SdlHaptics, RequestsAreTakenEveryFrameWithOrWithoutADevice) {
  SdlHaptics haptics;
  engine::Haptics log;
  log.vibrate({30});
  haptics.update(log, 1.0 / 60.0);  // never opened: nothing rumbles
  EXPECT_TRUE(log.pending().empty());
  EXPECT_FALSE(haptics.active());

  // Opened on whatever this machine has (most have nothing that rumbles), and closed again.
  std::string why;
  const bool opened = haptics.open(why);
  EXPECT_EQ(opened, haptics.active());
  EXPECT_EQ(why.empty(), opened) << why;
  log.vibrate({40, 60, 40});
  for (int f = 0; f < 10; ++f) haptics.update(log, 1.0 / 60.0);
  EXPECT_TRUE(log.pending().empty());
  haptics.close();
  EXPECT_FALSE(haptics.active());
}

}  // namespace
}  // namespace crowdhop::sdl
