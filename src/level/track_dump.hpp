// The track of a level as JSON, as it stands when GenerateLevel returns: the row count, the
// gate template, and every track list entry with its gate values and its pair partner. Tools and
// tests compare tracks by this text, so its layout stays fixed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/templates.hpp"

namespace crowdhop {

class PlatformGenerator;

// Floats are written in their shortest form that reads back to the same value. The template's
// gate values are read from a copy of `platformTemplate` built in the generator's scene and
// destroyed again at once.
std::string dumpTrackJson(int32_t level, uint64_t seed, const PlatformGenerator& gen,
                          const engine::ObjectTemplate& platformTemplate);

}  // namespace crowdhop
