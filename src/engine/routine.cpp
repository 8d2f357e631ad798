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
  for (;;) {
    Queue* best = nullptr;
    for (Queue& q : queues_) {
      if (q.entries.empty()) continue;
      const Entry& e = q.entries.front();
      if (e.seq >= cutoff || e.wake > now) continue;
      if (!best || e.wake < best->entries.front().wake ||
          (e.wake == best->entries.front().wake && e.seq < best->entries.front().seq))
        best = &q;
    }
    if (!best) break;
    Routine::Handle h = best->entries.front().handle;
    best->entries.pop_front();
    if (h.promise().cancelled)
      h.destroy();
    else
      resume(h);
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
