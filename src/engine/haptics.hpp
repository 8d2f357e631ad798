// The haptics model: vibration requests in a log that a frontend plays (a phone's vibration
// motor, a game controller's rumble) or a test reads, and the player's switch for them. The
// engine itself vibrates nothing, as it makes no sound.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace crowdhop::engine {

// One vibration: milliseconds of buzzing and of rest in turn, starting with a buzz (the form a
// browser's vibration call takes).
struct Vibration {
  std::vector<int> patternMs;
};

class Haptics {
 public:
  // The longest buzz or rest taken, and the most parts of a pattern: a request is a short
  // signal, never a motor left running.
  static constexpr int kMaxPartMs = 1000;
  static constexpr size_t kMaxParts = 16;
  // Requests no frontend takes (a headless run) are not kept without end: past this many the
  // oldest goes, as a buzz that comes late means nothing.
  static constexpr size_t kMaxPending = 32;

  // Logs a request; empty, negative and overlong parts are cut to fit the limits above, and a
  // pattern with no buzz left is not logged.
  void vibrate(std::vector<int> patternMs);
  // Requests since the last take, in order; the frontend takes them once per frame.
  std::vector<Vibration> takeRequests() { return std::exchange(requests_, {}); }
  const std::vector<Vibration>& pending() const { return requests_; }
  // The player's vibration switch: while off the frontend plays nothing. Requests are logged
  // as ever, so switching changes nothing in the game.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

 private:
  std::vector<Vibration> requests_;
  bool enabled_ = true;
};

}  // namespace crowdhop::engine
