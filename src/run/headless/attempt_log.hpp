// The attempts of a run, one record each, as the game played them: the result, the crowd's peak,
// the balls saved, how far along the track the leader came, the frames played, the finish count's
// length, and every gate the crowd's front ball landed on with the crowd before and after it. It
// watches the game through GameProbe after every frame's frame steps, so a window run, a headless
// run and a replay are logged alike, and it changes nothing in the game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/math.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::engine {
class Engine;
}

namespace crowdhop::headless {

enum class AttemptResult { Won, Fell, EmptyCrowd, Limit, Unfinished };
// "won", "fell", "emptied", "limit", "unfinished".
const char* attemptResultName(AttemptResult result);

struct GateLanding {
  int32_t row = 0;       // the platform's platformNumber: 1 is the first row after the start
  int32_t value = 0;     // its gate's value as the attempt began (1: neutral)
  bool partner = false;  // the pair's partner platform, not the listed one
  float x = 0.0f;        // where across the track the front ball landed
  long long frame = 0;   // the run's frame (the trace's frame number)
  int64_t before = 0;    // the crowd as the front ball landed
  int64_t after = 0;     // the crowd once the gate was done: at the next landing, or the end
};

struct AttemptRecord {
  int attempt = 0;    // 1 for the run's first attempt
  uint64_t seed = 0;  // the run's seed
  int32_t level = 0;
  int32_t rows = 0;  // rows of the track, the finish row included
  AttemptResult result = AttemptResult::Unfinished;
  int64_t peakCrowd = 0;
  int64_t saved = 0;   // the crowd alive at the victory; 0 when the attempt was not won
  int32_t score = 0;   // the finish platform's count when the attempt ended
  float along = 0.0f;  // the progress bar's fill at the end: 0 at the start, 1 for a victory
  // Where the leader was when the result was decided (for a fall: as it entered the fall zone);
  // at the last frame seen when there was none.
  engine::Vec3 leaderAtEnd;
  long long frames = 0;  // from the attempt's first frame to its result (or its end)
  // Game seconds from the first ball counted on the finish to the victory; none unless won.
  std::optional<double> countSeconds;
  std::vector<GateLanding> gates;
};

// How the run ended: after its attempts (or the window was closed, or the replay ran out), or at
// the runner's limit for an attempt with no result.
enum class RunEnding { Finished, Limit };

class AttemptLog {
 public:
  AttemptLog(engine::Engine& engine, uint64_t seed);
  AttemptLog(const AttemptLog&) = delete;
  AttemptLog& operator=(const AttemptLog&) = delete;
  ~AttemptLog();

  // Each attempt once it has ended, each gate landing once its crowd after is known, and the
  // start of each attempt (its track known).
  std::function<void(const AttemptRecord&)> onAttempt;
  std::function<void(const AttemptRecord&, const GateLanding&)> onGate;
  std::function<void(const AttemptRecord&)> onAttemptStart;

  // Watches from the next frame on.
  void start();
  // Ends the attempt under way (its result, or `ending` when it has none) and stops watching.
  void finish(RunEnding ending);

 private:
  void update();
  void beginAttempt();
  void closeAttempt(RunEnding ending);
  void landing(engine::Vec3 at);
  void settlePendingGate();
  void captureResult();

  engine::Engine& engine_;
  scenes::GameProbe probe_;
  uint64_t seed_;
  int watcher_ = -1;
  long long frame_ = 0;  // frames seen so far; the next one is this number

  // The attempt under way.
  bool open_ = false;
  long long load_ = -1;
  AttemptRecord record_;
  std::vector<scenes::TrackEntry> track_;
  bool decided_ = false;
  bool victorySeen_ = false;
  std::optional<double> countStart_;
  std::optional<double> countEnd_;
  int64_t crowdAtVictory_ = 0;
  int64_t lastCrowd_ = 0;
  std::optional<scenes::FrontBallContact> contact_;
  std::optional<GateLanding> pending_;
  int attempts_ = 0;
  // What the attempt's scene said at its last frame (a reload replaces the scene before the log
  // sees the attempt end).
  bool finishLogged_ = false;
  bool levelComplete_ = false;
  bool fell_ = false;
};

}  // namespace crowdhop::headless
