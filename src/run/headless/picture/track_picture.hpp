// The track of a level from above, platforms to scale and coloured as in the game, each gate's
// value written on it, the start and the finish marked; with a run over it, the leader's path,
// the gates the crowd landed on and the crowd's size along the way. The track runs from left to
// right, the player's left at the top.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/headless/picture/picture.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/gate_look.hpp"

namespace crowdhop::picture {

// A run drawn over the track: read from its trace or its summary.
struct RunOverlay {
  struct PathPoint {
    float x = 0.0f, z = 0.0f;
  };
  struct CrowdStep {
    float z = 0.0f;  // from here along the track on
    int64_t crowd = 0;
  };
  struct Landing {
    float x = 0.0f, z = 0.0f;
    int64_t before = 0, after = 0;
  };
  std::vector<PathPoint> path;
  std::vector<CrowdStep> crowd;
  std::vector<Landing> landings;
  std::string result;  // "won", "fell", "emptied", ... ; empty when the run had none
  int64_t peakCrowd = 0;
  std::optional<int64_t> saved;
  std::optional<double> countSeconds;
  std::string source;  // where the path comes from, for the picture's note
};

Picture trackPicture(const std::vector<scenes::TrackEntry>& track, const scenes::Palette& palette,
                     int32_t level, uint64_t seed, const RunOverlay* run);

// The first attempt of a trace (--trace, with or without its events) as an overlay. False with a
// one-line reason when the text is no trace.
bool overlayFromTrace(const std::string& text, RunOverlay& out, std::string& error);
// The summary line of `level` and `seed` (the run's first attempt) as an overlay, placed on
// `track`. False with a one-line reason when there is no such line.
bool overlayFromSummary(const std::string& text, int32_t level, uint64_t seed,
                        const std::vector<scenes::TrackEntry>& track, RunOverlay& out,
                        std::string& error);

}  // namespace crowdhop::picture
