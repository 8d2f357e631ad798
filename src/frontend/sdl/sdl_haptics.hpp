// Plays the engine's vibration requests where the machine can rumble: on the first game
// controller with rumble motors, else on the first haptic device with a rumble effect (a phone's
// motor, where SDL runs on one). With neither it takes the requests and does nothing. A new
// request replaces the one playing, as a browser's vibration call does; the player's vibration
// switch is honoured here.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace crowdhop::engine {
class Haptics;
}

namespace crowdhop::sdl {

class SdlHaptics {
 public:
  // A buzz of a pattern: when it starts after the request and how long it lasts.
  struct Pulse {
    int startMs = 0, lengthMs = 0;
  };

  SdlHaptics() = default;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;
  ~SdlHaptics();

  // Starts SDL's controller and haptic support and opens a device that rumbles; false, with
  // `why`, when there is none yet (one plugged in later is still found).
  bool open(std::string& why);
  void close();
  // A controller plugged in or out.
  void handle(const SDL_Event& e);
  // After each frame: takes the frame's requests and starts the pulses that are due.
  void update(engine::Haptics& haptics, double realSeconds);
  bool active() const { return controller_ || haptic_; }

  // A pattern (buzz and rest in turn, milliseconds) as its pulses.
  static std::vector<Pulse> pulsesOf(const std::vector<int>& patternMs);

 private:
  void openDevice();
  void rumble(int lengthMs);
  void stopRumble();

  SDL_GameController* controller_ = nullptr;
  SDL_Haptic* haptic_ = nullptr;
  bool started_ = false;
  std::vector<Pulse> playing_;  // of the latest request
  size_t next_ = 0;             // its first pulse not yet started
  double elapsedMs_ = 0.0;      // since it was requested
};

}  // namespace crowdhop::sdl
