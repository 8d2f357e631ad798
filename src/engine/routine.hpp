// Timed routines as C++20 coroutines. A component starts one with startRoutine(); it runs at once
// up to its first `co_await waitSeconds(s)` and then resumes in the first frame in which s seconds
// of game time have passed. A routine belongs to the component that started it and ends when that
// component is destroyed (for instance when its scene is replaced); nothing else cancels it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/coroutine_compat.hpp"
#include "engine/small_alloc.hpp"

namespace crowdhop::engine {

class Component;
class RoutineScheduler;
class Time;

class Routine {
 public:
  struct promise_type {
    Component* owner = nullptr;
    promise_type* prev = nullptr;  // in the owner's list of routines
    promise_type* next = nullptr;
    bool cancelled = false;

    // Coroutine frames come from the small-object slab: one is made per platform contact.
    static void* operator new(size_t size) { return smallAlloc(size); }
    static void operator delete(void* p, size_t size) noexcept { smallFree(p, size); }

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    ~promise_type();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();  // never started
  }
  Handle release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Suspends the routine for `seconds` of game time (scaled: frozen while the time scale is 0).
// A wait of 0 resumes in the next frame.
inline WaitSeconds waitSeconds(float seconds) {
  return WaitSeconds{seconds};
}

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  void start(Component& owner, Routine routine);
  // Queues a routine that waits; it is always the one this scheduler is running now, so a
  // frame needs no pointer back to its scheduler (a crowd keeps one routine frame per ball).
  static void enqueueRunning(Routine::Handle h, float seconds);
  // Resumes every routine whose wait has elapsed and that was waiting before this call.
  void resumeDue();
  // Ends every routine of a component; called when the component is destroyed.
  static void cancelAll(Component& owner);
  size_t waitingCount() const;

 private:
  struct Entry {
    double wake;
    uint64_t seq;
    Routine::Handle handle;
  };
  // One FIFO per distinct wait length: game time never runs backwards, so each FIFO is already
  // ordered by wake time and enqueue and resume are O(1).
  struct Queue {
    uint32_t durationBits;
    std::deque<Entry> entries;
  };
  Queue& queueFor(float seconds);
  void enqueue(Routine::Handle h, float seconds);
  void resume(Routine::Handle h);

  // The scheduler whose routine is running, while one is (routines run on one thread, and a
  // routine started from inside another belongs to the same engine).
  static RoutineScheduler* running_;

  const Time& time_;
  std::vector<Queue> queues_;
  uint64_t seq_ = 0;
  // The frame of the latest enqueue and the first sequence number enqueued in it: what starts
  // waiting in a frame resumes in a later one, even with a wait of 0.
  long long enqueueFrame_ = -1;
  uint64_t frameFirstSeq_ = 0;
};

}  // namespace crowdhop::engine
