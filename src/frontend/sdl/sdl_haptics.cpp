// Vibration requests to SDL's rumble.
#include "frontend/sdl/sdl_haptics.hpp"

#include "engine/haptics.hpp"

namespace crowdhop::sdl {
namespace {

// Both motors of a controller, strongly enough to be felt through a hand-held pad.
constexpr Uint16 kControllerStrength = 0xC000;
// Used for a plain haptic device, where SDL takes the strength as a fraction from 0 to 1.
constexpr float kHapticStrength = 0.75f;

}  // namespace

SdlHaptics::~SdlHaptics() {
  close();
}

// Even entries buzz and odd ones rest, so {100, 50, 200} becomes pulses at 0 ms for 100 and at 150
// ms for 200. Negative entries count as zero, and an empty buzz makes no pulse.
std::vector<SdlHaptics::Pulse> SdlHaptics::pulsesOf(const std::vector<int>& patternMs) {
  std::vector<Pulse> out;
  int at = 0;
  for (size_t i = 0; i < patternMs.size(); ++i) {
    const int part = patternMs[i] > 0 ? patternMs[i] : 0;
    if (i % 2 == 0 && part > 0) out.push_back({at, part});
    at += part;
  }
  return out;
}

bool SdlHaptics::open(std::string& why) {
  if (!started_) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
      why = std::string("no rumble support: ") + SDL_GetError();
      return false;
    }
    // Stays set even when no device is found below, so that handle() can still open a controller
    // plugged in later and close() shuts the subsystems down.
    started_ = true;
  }
  openDevice();
  if (!active()) why = "nothing that rumbles";
  return active();
}

// Keeps a device that is already open. Candidates that cannot rumble are closed again at once.
void SdlHaptics::openDevice() {
  if (active()) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    if (SDL_GameControllerHasRumble(c)) {
      controller_ = c;
      return;
    }
    SDL_GameControllerClose(c);
  }
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      return;
    }
    SDL_HapticClose(h);
  }
}

// The motors stop while their handles are still valid, and the handles close before the subsystems
// do. Resetting the members makes a second call, such as the destructor's, harmless.
void SdlHaptics::close() {
  stopRumble();
  if (controller_) SDL_GameControllerClose(controller_);
  if (haptic_) SDL_HapticClose(haptic_);
  controller_ = nullptr;
  haptic_ = nullptr;
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  started_ = false;
}

void SdlHaptics::handle(const SDL_Event& e) {
  if (!started_) return;
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    openDevice();
  } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ &&
             SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) ==
                 e.cdevice.which) {
    // For a removal SDL gives the instance id, not a device index. The pointer must be cleared
    // before openDevice(), which returns early while a device is active.
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    openDevice();
  }
}

void SdlHaptics::rumble(int lengthMs) {
  const Uint32 ms = static_cast<Uint32>(lengthMs);
  if (controller_)
    SDL_GameControllerRumble(controller_, kControllerStrength, kControllerStrength, ms);
  else if (haptic_)
    SDL_HapticRumblePlay(haptic_, kHapticStrength, ms);
}

void SdlHaptics::stopRumble() {
  if (controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
  if (haptic_) SDL_HapticRumbleStop(haptic_);
}

void SdlHaptics::update(engine::Haptics& haptics, double realSeconds) {
  // Taken before the checks below, so that requests made while vibration is off do not play later.
  const std::vector<engine::Vibration> requests = haptics.takeRequests();
  if (!haptics.enabled() || !active()) {
    if (!playing_.empty()) stopRumble();
    playing_.clear();
    return;
  }
  if (!requests.empty()) {
    // The latest request of the frame wins, and cuts short whatever still played.
    stopRumble();
    playing_ = pulsesOf(requests.back().patternMs);
    next_ = 0;
    elapsedMs_ = 0.0;
  } else {
    elapsedMs_ += realSeconds * 1000.0;
  }
  // With pulses at 0 and 150 ms, the first starts in the request's own update, the second in the
  // first update to reach 150.
  while (next_ < playing_.size() && playing_[next_].startMs <= elapsedMs_) {
    rumble(playing_[next_].lengthMs);
    ++next_;
  }
}

}  // namespace crowdhop::sdl
