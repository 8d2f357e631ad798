// Vibration requests to navigator.vibrate.
#include "run/web/web_haptics.hpp"

#include <emscripten.h>

#include <vector>

#include "engine/haptics.hpp"

// clang-format off
EM_JS(void, crowdhop_vibrate, (const int* pattern, int count), {
  try {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
    const p = [];
    for (let i = 0; i < count; ++i) p.push(HEAP32[(pattern >> 2) + i]);
    navigator.vibrate(p);
  } catch (e) {
    // A browser that refuses leaves the game as it is.
  }
});
// clang-format on

namespace crowdhop::web {

void playVibrations(engine::Haptics& haptics) {
  const std::vector<engine::Vibration> requests = haptics.takeRequests();
  if (requests.empty() || !haptics.enabled()) return;
  const std::vector<int>& p = requests.back().patternMs;
  crowdhop_vibrate(p.data(), static_cast<int>(p.size()));
}

}  // namespace crowdhop::web
