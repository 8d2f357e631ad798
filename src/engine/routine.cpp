// Timed routine scheduling: per-duration FIFOs of suspended coroutines, resumed in wake order.
#include "engine/routine.hpp"

#include <cstdio>
#include <exception>
#include <limits>

#include "engine/bit_cast.hpp"
#include "engine/component.hpp"
#include "engine/time.hpp"

namespace crowdhop::engine {

void Routine::promise_type::unhandled_exception() {
  // A routine that throws ends; the game goes on.
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crowdhop: a timed routine failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "crowdhop: a timed routine failed\n");
  }
}

Routine::promise_type::~promise_type() {
  if (!owner) return;
  if (prev)
    prev->next = next;
  else
    owner->routines_ = next;
  if (next) next->prev = prev;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  RoutineScheduler::enqueueRunning(h, seconds);
}

RoutineScheduler* RoutineScheduler::running_ = nullptr;

void RoutineScheduler::enqueueRunning(Routine::Handle h, float seconds) {
  running_->enqueue(h, seconds);
}

void RoutineScheduler::resume(Routine::Handle h) {
  RoutineScheduler* const outer = running_;
  running_ = this;
  h.resume();
  running_ = outer;
}

RoutineScheduler::~RoutineScheduler() {
  for (Queue& q : queues_)
    for (Entry& e : q.entries) {
      e.handle.promise().owner = nullptr;  // owners are gone by now
      e.handle.destroy();
    }
}

void RoutineScheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  Routine::promise_type& p = h.promise();
  if (owner.destroyed()) {  // a destroyed component starts nothing
    h.destroy();
    return;
  }
  p.owner = &owner;
  p.next = owner.routines_;
  if (p.next) p.next->prev = &p;
  owner.routines_ = &p;
  resume(h);  // runs to its first wait, or to its end (which frees the frame)
}

RoutineScheduler::Queue& RoutineScheduler::queueFor(float seconds) {
  const uint32_t bits = bitCast<uint32_t>(seconds);
  for (Queue& q : queues_)
    if (q.durationBits == bits) return q;
  queues_.push_back(Queue{bits, {}});
  return queues_.back();
}

void RoutineScheduler::enqueue(Routine::Handle h, float seconds) {
  const double wait = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
  if (time_.frameCount() != enqueueFrame_) {
    enqueueFrame_ = time_.frameCount();
    frameFirstSeq_ = seq_;
  }
  queueFor(seconds).entries.push_back(Entry{time_.time() + wait, seq_++, h});
}

void RoutineScheduler::resumeDue() {
  // Routines that started waiting in this frame, before or during this call, resume in a later one.
  const uint64_t cutoff = enqueueFrame_ == time_.frameCount() ? frameFirstSeq_ : seq_;
  // Game time is a sum of frame times: fifteen 1/60 s frames come to a hair under 0.25 s, and a
  // float wait of 0.1 is a hair over 0.1. Such a wait has elapsed when the frame ends on it.
  constexpr double kWakeSlack = 1e-6;
  const double now = time_.time() + kWakeSlack;
  const auto due = [&](const Entry& e) { return e.seq < cutoff && e.wake <= now; };
  const auto before = [](const Entry& a, const Entry& b) {
    return a.wake < b.wake || (a.wake == b.wake && a.seq < b.seq);
  };
  for (;;) {
    // The queue whose front is due first, and the front that would come after it elsewhere.
    size_t best = queues_.size();
    Entry next{};
    bool hasNext = false;
    for (size_t i = 0; i < queues_.size(); ++i) {
      const std::deque<Entry>& q = queues_[i].entries;
      if (q.empty() || !due(q.front())) continue;
      if (best == queues_.size() || before(q.front(), queues_[best].entries.front())) {
        if (best != queues_.size()) next = queues_[best].entries.front(), hasNext = true;
        best = i;
      } else if (!hasNext || before(q.front(), next)) {
        next = q.front(), hasNext = true;
      }
    }
    if (best == queues_.size()) break;
    // That queue's entries are resumed in a row while they come first. What they queue waits
    // at the backs, for a later frame, so no other queue's front changes meanwhile.
    for (;;) {
      std::deque<Entry>& q = queues_[best].entries;
      Routine::Handle h = q.front().handle;
      q.pop_front();
      if (h.promise().cancelled)
        h.destroy();
      else
        resume(h);
      const std::deque<Entry>& after = queues_[best].entries;  // a new queue may have moved it
      if (after.empty() || !due(after.front()) || (hasNext && !before(after.front(), next))) break;
    }
  }
}

void RoutineScheduler::cancelAll(Component& owner) {
  // Waiting frames stay queued, marked, and are freed when their turn comes; none of them runs.
  for (Routine::promise_type* p = owner.routines_; p;) {
    Routine::promise_type* next = p->next;
    p->cancelled = true;
    p->owner = nullptr;
    p->prev = p->next = nullptr;
    p = next;
  }
  owner.routines_ = nullptr;
}

size_t RoutineScheduler::waitingCount() const {
  size_t n = 0;
  for (const Queue& q : queues_)
    for (const Entry& e : q.entries)
      if (!e.handle.promise().cancelled) ++n;
  return n;
}

}  // namespace crowdhop::engine
