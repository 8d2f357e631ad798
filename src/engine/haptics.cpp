// Vibration requests, kept within what a motor should be asked for.
#include "engine/haptics.hpp"

#include <algorithm>

namespace crowdhop::engine {

void Haptics::vibrate(std::vector<int> patternMs) {
  if (patternMs.size() > kMaxParts) patternMs.resize(kMaxParts);
  for (int& part : patternMs) part = std::clamp(part, 0, kMaxPartMs);
  // A trailing rest does nothing.
  if (patternMs.size() % 2 == 0 && !patternMs.empty()) patternMs.pop_back();
  bool buzz = false;
  for (size_t i = 0; i < patternMs.size(); i += 2) buzz = buzz || patternMs[i] > 0;
  if (!buzz) return;
  if (requests_.size() >= kMaxPending) requests_.erase(requests_.begin());
  requests_.push_back({std::move(patternMs)});
}

}  // namespace crowdhop::engine
