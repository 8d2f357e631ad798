// The attempt log: attempts and gate landings from what the game probe shows frame by frame.
#include "run/headless/attempt_log.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace crowdhop::headless {
namespace {

bool samePoint(engine::Vec3 a, engine::Vec3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

const char* attemptResultName(AttemptResult result) {
  switch (result) {
    case AttemptResult::Won:
      return "won";
    case AttemptResult::Fell:
      return "fell";
    case AttemptResult::EmptyCrowd:
      return "emptied";
    case AttemptResult::Limit:
      return "limit";
    case AttemptResult::Unfinished:
      break;
  }
  return "unfinished";
}

AttemptLog::AttemptLog(engine::Engine& engine, uint64_t seed)
    : engine_(engine), probe_(engine), seed_(seed) {}

AttemptLog::~AttemptLog() {
  if (watcher_ >= 0) engine_.removeFrameStepsWatcher(watcher_);
}

void AttemptLog::start() {
  if (watcher_ < 0) watcher_ = engine_.addFrameStepsWatcher([this] { update(); });
}

void AttemptLog::finish(RunEnding ending) {
  if (watcher_ >= 0) engine_.removeFrameStepsWatcher(watcher_);
  watcher_ = -1;
  if (!open_) return;
  // Still the attempt's own scene: what the game says now is its last word.
  if (probe_.inGame() && engine_.scenes().loadCount() == load_) captureResult();
  closeAttempt(ending);
}

void AttemptLog::update() {
  ++frame_;
  if (!probe_.inGame()) return;
  const long long load = engine_.scenes().loadCount();
  if (!open_ || load != load_) {
    // A reload ends the attempt before it; the new scene's first frame-steps have run, so its
    // gates hold the values the player sees.
    if (open_) closeAttempt(RunEnding::Finished);
    load_ = load;
    beginAttempt();
  }
  const auto crowd = static_cast<int64_t>(probe_.crowdSize());
  record_.score = probe_.score();
  record_.along = probe_.trackProgress();
  record_.peakCrowd = std::max(record_.peakCrowd, crowd);
  if (!decided_) {
    ++record_.frames;
    record_.leaderAtEnd = probe_.leaderPosition();
    const std::optional<scenes::FrontBallContact> contact = probe_.frontBallContact();
    if (contact && contact_ && contact->ball == contact_->ball &&
        !samePoint(contact->at, contact_->at))
      landing(contact->at);
    if (contact) contact_ = contact;
  }
  if (!countStart_ && record_.score > 0) countStart_ = engine_.time().time();
  if (!decided_ && (probe_.victory() || probe_.gameOver())) {
    decided_ = true;
    if (probe_.victory() && !probe_.gameOver()) {
      victorySeen_ = true;
      countEnd_ = engine_.time().time();
      crowdAtVictory_ = crowd;
    }
  }
  lastCrowd_ = crowd;
  captureResult();
}

void AttemptLog::captureResult() {
  finishLogged_ = probe_.finishLogSent();
  levelComplete_ = probe_.levelComplete();
  fell_ = probe_.leaderFell();
}

void AttemptLog::beginAttempt() {
  open_ = true;
  record_ = AttemptRecord{};
  record_.attempt = ++attempts_;
  record_.seed = seed_;
  record_.level = probe_.level();
  track_ = probe_.track();
  record_.rows = track_.empty() ? 0 : static_cast<int32_t>(track_.size()) - 1;
  decided_ = false;
  victorySeen_ = false;
  countStart_.reset();
  countEnd_.reset();
  crowdAtVictory_ = 0;
  lastCrowd_ = static_cast<int64_t>(probe_.crowdSize());
  contact_ = probe_.frontBallContact();
  pending_.reset();
  finishLogged_ = levelComplete_ = fell_ = false;
  if (onAttemptStart) onAttemptStart(record_);
}

void AttemptLog::landing(engine::Vec3 at) {
  // The row whose platform stands nearest along the track; the start platform and the finish
  // carry no gate a landing counts for.
  const scenes::TrackEntry* row = nullptr;
  float best = 0.0f;
  for (const scenes::TrackEntry& e : track_) {
    const float dz = std::fabs(e.listed.z - at.z);
    if (!row || dz < best) {
      row = &e;
      best = dz;
    }
  }
  if (!row || row->number == 0 || row->listed.finish || best > row->listed.length) return;
  const bool partner =
      row->partner && std::fabs(row->partner->x - at.x) < std::fabs(row->listed.x - at.x);
  const scenes::TrackPlatform& platform = partner ? *row->partner : row->listed;
  settlePendingGate();
  GateLanding g;
  g.row = row->number;
  g.value = platform.multiplier.value_or(1);
  g.partner = partner;
  g.x = at.x;
  g.frame = frame_ - 1;
  g.before = lastCrowd_;
  pending_ = g;
}

void AttemptLog::settlePendingGate() {
  if (!pending_) return;
  pending_->after = lastCrowd_;
  record_.gates.push_back(*pending_);
  pending_.reset();
  if (onGate) onGate(record_, record_.gates.back());
}

void AttemptLog::closeAttempt(RunEnding ending) {
  settlePendingGate();
  open_ = false;
  AttemptRecord& r = record_;
  if (finishLogged_ || decided_) {
    // The game's own finish log says whether the level was complete; a run that ended between
    // the result and that line goes by the flags, which the line will follow.
    const bool won = finishLogged_ ? levelComplete_ : victorySeen_;
    if (won)
      r.result = AttemptResult::Won;
    else
      r.result = fell_ ? AttemptResult::Fell : AttemptResult::EmptyCrowd;
  } else {
    r.result = ending == RunEnding::Limit ? AttemptResult::Limit : AttemptResult::Unfinished;
  }
  if (r.result == AttemptResult::Won) {
    r.saved = crowdAtVictory_;
    if (countStart_ && countEnd_) r.countSeconds = *countEnd_ - *countStart_;
  }
  if (onAttempt) onAttempt(r);
}

}  // namespace crowdhop::headless
