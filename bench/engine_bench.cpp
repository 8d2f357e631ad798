// Engine benchmarks: one physics step of a hopping crowd against the track's boxes (ours, a
// streaming floor that only moves positions in a flat array, and Bullet doing the same contact
// detection through its fastest parts and through its collision world), 100,000 timed routines
// sampling in a loop, and the memory of one crowd ball. Every figure is in ns (or bytes) per ball;
// see docs/performance.md for how to read them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "scenes/templates.hpp"

#include "crowd_sizes.hpp"
#include "heap_in_use.hpp"

#ifdef CROWDHOP_HAVE_BULLET
#include "bullet_reference.hpp"
#endif

namespace crowdhop::engine {
namespace {

constexpr int kRows = 46;      // platforms of the longest track
constexpr int kHopSteps = 30;  // one hop lasts 0.6 s of 50 Hz physics steps
constexpr float kRadius = 0.5f;
constexpr int kCrowdLayer = scenes::kCrowdLayer;

// The hop of every ball: from the top of platform r to platform r + 1 (the last one back to the
// first) on a parabola, each ball at its own phase and sideways offset. A ball touches a
// platform only in the step in which it lands, 0.05 deep, so each hop begins one contact.
class HopMotion {
 public:
  explicit HopMotion(size_t balls) : balls_(balls) {
    Pcg32 r(2024);
    for (int row = 0; row < kRows; ++row)
      platforms_.push_back(
          {row == 0 ? 0.0f : r.range(-6.5f, 6.5f), 0.0f, 1.45f + 8.0f * static_cast<float>(row)});
    for (int row = 0; row < kRows; ++row) {
      from_.push_back(landing(row));
      delta_.push_back(landing((row + 1) % kRows) - landing(row));
    }
    for (int k = 0; k < kHopSteps; ++k) {
      const float p = static_cast<float>(k) / kHopSteps;
      along_.push_back(p);
      lift_.push_back(8.0f * p * (1.0f - p));  // 2 units high in the middle
    }
    for (size_t i = 0; i < balls; ++i)
      sideways_.push_back(static_cast<float>(static_cast<int>((i * 7919u) % 301u) - 150) / 100.0f);
  }

  size_t balls() const { return balls_; }
  const std::vector<Vec3>& platforms() const { return platforms_; }

  // Calls f(i, position) for every ball i in step s, in ball order. Streams: no division per
  // ball, so the motion itself costs little next to what is timed.
  template <class F>
  void forEach(uint64_t s, F&& f) const {
    forRange(s, 0, balls_, f);
  }
  // The same for balls [first, end).
  template <class F>
  void forRange(uint64_t s, size_t first, size_t end, F&& f) const {
    const auto phase = static_cast<uint32_t>(s % kHopSteps);
    const auto hops = static_cast<uint32_t>((s / kHopSteps) % kRows);
    // ball i starts at phase i % 30 of a hop from row (i / 30) % 46
    auto k = static_cast<uint32_t>(first % kHopSteps);
    auto row = static_cast<uint32_t>((first / kHopSteps) % kRows);
    for (size_t i = first; i < end; ++i) {
      uint32_t within = k + phase;
      uint32_t at = row + hops;
      if (within >= kHopSteps) within -= kHopSteps, ++at;
      if (at >= kRows) at -= kRows;
      Vec3 p = from_[at] + delta_[at] * along_[within];
      p.x += sideways_[i];
      p.y += lift_[within];
      f(i, p);
      if (++k == kHopSteps) {
        k = 0;
        if (++row == kRows) row = 0;
      }
    }
  }
  // The platform that ball i lands on in step s, or -1 while it is in the air.
  int landsOn(size_t i, uint64_t s) const {
    const uint64_t t = i % kHopSteps + s;
    if (t % kHopSteps != 0) return -1;
    return static_cast<int>((i / kHopSteps + t / kHopSteps) % kRows);
  }

 private:
  Vec3 landing(int row) const {
    return platforms_[static_cast<size_t>(row)] + Vec3{0.0f, 0.95f, 0.0f};
  }

  size_t balls_;
  std::vector<Vec3> platforms_;
  std::vector<Vec3> from_, delta_;
  std::vector<float> along_, lift_, sideways_;
};

class ContactCounter : public Component {
 public:
  void onContact(const Contact&) override { ++count; }
  long long count = 0;
};

EngineConfig benchConfig() {
  EngineConfig c;
  c.quietLog = true;
  return c;
}

// The track and the crowd in our engine, laid out as the game scene does.
struct OurWorld {
  // With a leader: one more sphere, on the platforms' layer, which the crowd's layer touches.
  // Without listeners, no object carries a component: the began contacts are found and told to
  // nobody, which is what the Bullet kernels do.
  explicit OurWorld(const HopMotion& m, bool leader = false, bool listeners = true)
      : motion(m), engine(benchConfig()) {
    Physics& physics = engine.physics();
    physics.setLayerCollision(kCrowdLayer, kCrowdLayer, false);
    if (leader) {
      SceneObject& o = engine.scene().create("Leader");
      o.setPosition(m.platforms()[0] + Vec3{0.0f, 1.0f, 0.0f});
      physics.addSphere(o, kRadius, 0);
      o.addComponent<ContactCounter>();
    }
    for (const Vec3& p : m.platforms()) {
      SceneObject& o = engine.scene().create("Platform");
      o.setTag(Tag("Platform"));
      o.setPosition(p);
      physics.setCenter(physics.addBox(o, {4.0f, 0.5f, 4.0f}), {0.0f, 0.25f, 0.0f});
      if (listeners) boxCounters.push_back(&o.addComponent<ContactCounter>());
      boxIds.push_back(o.boxCollider()->id);
    }
    for (size_t i = 0; i < m.balls(); ++i) {
      SceneObject& o = engine.scene().create("Ball");
      o.setTag(Tag("BallFollow"));
      o.setPosition(m.platforms()[0]);
      physics.addSphere(o, kRadius, kCrowdLayer);
      if (listeners) o.addComponent<ContactCounter>();
      balls.push_back(&o);
      sphereIds.push_back(o.sphereCollider()->id);
      if (sphereIds.back() != sphereIds.front() + i)
        throw std::logic_error("the crowd's spheres were not made in a row");
    }
    engine.runFrame({}, 0.0);  // creation steps
  }

  // Teleports every ball to its place in step s and runs a frame of exactly one physics step.
  // The balls are moved by their spheres' runs of positions, the way a crowd is moved without
  // touching its objects; `throughObjects` moves them by SceneObject::setPosition instead.
  void step(uint64_t s, bool throughObjects = false) {
    if (throughObjects) {
      SceneObject* const* b = balls.data();
      motion.forEach(s, [b](size_t i, Vec3 p) { b[i]->setPosition(p); });
    } else {
      place(s);
    }
    engine.runFrame({}, static_cast<double>(Time::kFixedDeltaTime));
  }
  // The crowd's spheres were made in a row, so their positions are written run by run, in order.
  void place(uint64_t s) {
    Physics& physics = engine.physics();
    for (size_t done = 0; done < balls.size();) {
      uint32_t count = 0;
      Vec3* const run =
          physics.spherePositions(sphereIds.front() + static_cast<uint32_t>(done), count);
      const size_t end = std::min(balls.size(), done + count);
      motion.forRange(s, done, end, [run, done](size_t i, Vec3 p) { run[i - done] = p; });
      done = end;
    }
  }

  const HopMotion& motion;
  Engine engine;
  std::vector<SceneObject*> balls;
  std::vector<ContactCounter*> boxCounters;
  std::vector<uint32_t> sphereIds, boxIds;
};

double nsPerBall(const benchmark::State& state, std::chrono::steady_clock::duration elapsed,
                 size_t balls) {
  const double ns =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  return ns / static_cast<double>(state.iterations()) / static_cast<double>(balls);
}

void reportPerBall(benchmark::State& state, std::chrono::steady_clock::duration elapsed,
                   size_t balls) {
  state.counters["ns_per_ball"] = nsPerBall(state, elapsed, balls);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(balls));
}

// Our physics step: the balls are teleported, the engine's frame runs one physics step, and the
// began contacts reach the counting components of both objects.
void crowdStepOurs(benchmark::State& state, bool leader, bool throughObjects = false) {
  const auto balls = static_cast<size_t>(state.range(0));
  const HopMotion motion(balls);
  OurWorld world(motion, leader);
  uint64_t s = 1;
  for (int i = 0; i < kHopSteps; ++i) world.step(s++);  // warm up: every ball has landed once
  const long long before = world.boxCounters[0]->count;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) world.step(s++, throughObjects);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
  long long contacts = 0;
  for (ContactCounter* c : world.boxCounters) contacts += c->count;
  benchmark::DoNotOptimize(contacts - before);
  state.counters["began_per_step"] = static_cast<double>(world.engine.physics().events().size());
}

void BM_CrowdStepOurs(benchmark::State& state) {
  crowdStepOurs(state, false);
}
// The same with the leader ball in the world: the crowd's sphere-sphere tests against it.
void BM_CrowdStepOursWithLeader(benchmark::State& state) {
  crowdStepOurs(state, true);
}
// The same, each ball moved through its object, as game code that holds objects does.
void BM_CrowdStepOursThroughObjects(benchmark::State& state) {
  crowdStepOurs(state, false, true);
}

// The floor: the same motion written to a flat array of positions and read back once.
void streamOnce(const HopMotion& motion, uint64_t s, std::vector<Vec3>& positions) {
  Vec3* out = positions.data();
  motion.forEach(s, [out](size_t i, Vec3 p) { out[i] = p; });
  int low = 0;
  for (const Vec3& p : positions) low += p.y <= 1.0f;
  benchmark::DoNotOptimize(low);
  benchmark::ClobberMemory();
}

void BM_CrowdStepStreamingFloor(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  const HopMotion motion(balls);
  std::vector<Vec3> positions(balls);
  uint64_t s = 1;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) streamOnce(motion, s++, positions);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
}

#ifdef CROWDHOP_HAVE_BULLET

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;  // (ball, platform) in ball order

// What our engine began in its last step, as (ball, platform) indices.
Pairs ourBegan(const OurWorld& w) {
  Pairs out;
  for (const Physics::Event& e : const_cast<OurWorld&>(w).engine.physics().events()) {
    const auto ball = std::lower_bound(w.sphereIds.begin(), w.sphereIds.end(), e.sphere);
    const auto box = std::find(w.boxIds.begin(), w.boxIds.end(), e.other);
    out.emplace_back(static_cast<uint32_t>(ball - w.sphereIds.begin()),
                     static_cast<uint32_t>(box - w.boxIds.begin()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Bullet's sphere grown by our contact offset, so both count the same distances as touching.
float bulletRadius() {
  return kRadius + Physics::kDefaultContactOffset;
}

std::vector<bench::RefBox> referenceBoxes(const HopMotion& m) {
  std::vector<bench::RefBox> boxes;
  for (const Vec3& p : m.platforms())
    boxes.push_back({{p.x, p.y + 0.25f, p.z}, {2.0f, 0.25f, 2.0f}});
  return boxes;
}

void fill(const HopMotion& m, uint64_t s, std::vector<bench::F3>& positions) {
  bench::F3* out = positions.data();
  m.forEach(s, [out](size_t i, Vec3 p) { out[i] = {p.x, p.y, p.z}; });
}

// One step of a reference: the motion's positions handed over, the began contacts found.
template <class Reference>
void referenceStep(Reference& bullet, const HopMotion& m, uint64_t s,
                   std::vector<bench::F3>& positions, std::vector<bench::BeganContact>& began) {
  fill(m, s, positions);
  began.clear();
  bullet.step(positions.data(), began);
  benchmark::DoNotOptimize(began.data());
}

// Both engines must report the same began contacts in every step of two full hops.
template <class Reference>
std::string compareWithOurs(const HopMotion& m) {
  OurWorld ours(m);
  Reference bullet(referenceBoxes(m), m.balls(), bulletRadius());
  std::vector<bench::F3> positions(m.balls());
  std::vector<bench::BeganContact> began;
  for (uint64_t s = 1; s <= 2 * kHopSteps; ++s) {
    ours.step(s);
    fill(m, s, positions);
    began.clear();
    bullet.step(positions.data(), began);
    Pairs theirs;
    for (const bench::BeganContact& b : began) theirs.emplace_back(b.sphere, b.box);
    std::sort(theirs.begin(), theirs.end());
    const Pairs mine = ourBegan(ours);
    if (mine != theirs)
      return "began contacts differ in step " + std::to_string(s) + ": ours " +
             std::to_string(mine.size()) + ", Bullet " + std::to_string(theirs.size());
    // The motion itself says who lands where.
    size_t landing = 0;
    for (size_t i = 0; i < m.balls(); ++i) landing += m.landsOn(i, s) >= 0;
    if (mine.size() != landing)
      return "step " + std::to_string(s) + ": " + std::to_string(mine.size()) +
             " began contacts for " + std::to_string(landing) + " landings";
  }
  return {};
}

template <class Reference>
void crowdStepBullet(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  const HopMotion motion(balls);
  if (const std::string diff = compareWithOurs<Reference>(motion); !diff.empty()) {
    state.SkipWithError(diff.c_str());
    return;
  }
  Reference bullet(referenceBoxes(motion), balls, bulletRadius());
  std::vector<bench::F3> positions(balls);
  std::vector<bench::BeganContact> began;
  uint64_t s = 0;
  for (int i = 0; i < kHopSteps; ++i) referenceStep(bullet, motion, s++, positions, began);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) referenceStep(bullet, motion, s++, positions, began);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
  state.counters["began_per_step"] = static_cast<double>(began.size());
}

// Bullet's fastest route: its box tree queried per ball, its sphere-box test per candidate.
void BM_CrowdStepBullet(benchmark::State& state) {
  crowdStepBullet<bench::BulletContactReference>(state);
}
// Bullet as its users call it: a collision world of the boxes and one contactTest per ball.
void BM_CrowdStepBulletContactTest(benchmark::State& state) {
  crowdStepBullet<bench::BulletContactTestReference>(state);
}

// On a shared machine the load moves from minute to minute, and the ratio of two benchmarks run
// minutes apart moves with it. Here each iteration runs a block of steps of our world, then the
// same motion steps of the reference, then of the streaming floor, each block timed, so every
// ratio comes from the same seconds. A block is about a million ball-steps (one step at 1M
// balls, a thousand at 1k), so each world runs warm as in its own benchmark but for the block's
// first step. The iteration time is our block's.
template <class Reference>
void crowdStepBeside(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto balls = static_cast<size_t>(state.range(0));
  const uint64_t block = std::max<uint64_t>(1, (uint64_t{1} << 20) / balls);
  const HopMotion motion(balls);
  if (const std::string diff = compareWithOurs<Reference>(motion); !diff.empty()) {
    state.SkipWithError(diff.c_str());
    return;
  }
  OurWorld ours(motion);
  // The same world with nobody to tell: what delivering the began contacts costs.
  OurWorld silent(motion, false, false);
  Reference bullet(referenceBoxes(motion), balls, bulletRadius());
  std::vector<bench::F3> positions(balls);
  std::vector<Vec3> floor(balls);
  std::vector<bench::BeganContact> began;
  uint64_t s = 1;
  for (int i = 0; i < kHopSteps; ++i, ++s) {  // warm up: every ball has landed once in each
    ours.step(s);
    silent.step(s);
    referenceStep(bullet, motion, s, positions, began);
  }
  Clock::duration oursTotal{}, theirsTotal{}, floorTotal{}, silentTotal{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (uint64_t k = 0; k < block; ++k) ours.step(s + k);
    const Clock::time_point t1 = Clock::now();
    for (uint64_t k = 0; k < block; ++k) referenceStep(bullet, motion, s + k, positions, began);
    const Clock::time_point t2 = Clock::now();
    for (uint64_t k = 0; k < block; ++k) streamOnce(motion, s + k, floor);
    const Clock::time_point t3 = Clock::now();
    for (uint64_t k = 0; k < block; ++k) silent.step(s + k);
    const Clock::time_point t4 = Clock::now();
    oursTotal += t1 - t0;
    theirsTotal += t2 - t1;
    floorTotal += t3 - t2;
    silentTotal += t4 - t3;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    s += block;
  }
  const auto steps = static_cast<double>(block);
  const double oursNs = nsPerBall(state, oursTotal, balls) / steps;
  const double theirsNs = nsPerBall(state, theirsTotal, balls) / steps;
  const double floorNs = nsPerBall(state, floorTotal, balls) / steps;
  const double silentNs = nsPerBall(state, silentTotal, balls) / steps;
  state.counters["ns_per_ball"] = oursNs;
  state.counters["reference_ns_per_ball"] = theirsNs;
  state.counters["floor_ns_per_ball"] = floorNs;
  state.counters["reference_per_ours"] = theirsNs / oursNs;
  state.counters["ours_per_floor"] = oursNs / floorNs;
  state.counters["reference_per_ours_telling_nobody"] = theirsNs / silentNs;
}

// Each step of ours and of the kernel in its two parts, block by block as beside: the motion
// handed over (ours run by run of sphere positions, the kernel's into its array of positions) and
// the step itself. Both sides pay for the motion, so it sets how far apart their totals can be.
void BM_CrowdStepParts(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto balls = static_cast<size_t>(state.range(0));
  const uint64_t block = std::max<uint64_t>(1, (uint64_t{1} << 20) / balls);
  const HopMotion motion(balls);
  OurWorld ours(motion);
  bench::BulletContactReference bullet(referenceBoxes(motion), balls, bulletRadius());
  std::vector<bench::F3> positions(balls);
  std::vector<bench::BeganContact> began;
  uint64_t s = 1;
  for (int i = 0; i < kHopSteps; ++i, ++s) {
    ours.step(s);
    referenceStep(bullet, motion, s, positions, began);
  }
  Clock::duration ourMotion{}, ourStep{}, theirMotion{}, theirStep{};
  for (auto _ : state) {
    for (uint64_t k = 0; k < block; ++k) {
      const Clock::time_point t0 = Clock::now();
      ours.place(s + k);
      const Clock::time_point t1 = Clock::now();
      ours.engine.runFrame({}, static_cast<double>(Time::kFixedDeltaTime));
      ourMotion += t1 - t0;
      ourStep += Clock::now() - t1;
    }
    for (uint64_t k = 0; k < block; ++k) {
      const Clock::time_point t0 = Clock::now();
      fill(motion, s + k, positions);
      const Clock::time_point t1 = Clock::now();
      began.clear();
      bullet.step(positions.data(), began);
      benchmark::DoNotOptimize(began.data());
      theirMotion += t1 - t0;
      theirStep += Clock::now() - t1;
    }
    s += block;
  }
  const auto steps = static_cast<double>(block);
  state.counters["motion_ns_per_ball"] = nsPerBall(state, ourMotion, balls) / steps;
  state.counters["step_ns_per_ball"] = nsPerBall(state, ourStep, balls) / steps;
  state.counters["reference_motion_ns_per_ball"] = nsPerBall(state, theirMotion, balls) / steps;
  state.counters["reference_step_ns_per_ball"] = nsPerBall(state, theirStep, balls) / steps;
}

void BM_CrowdStepBesideBullet(benchmark::State& state) {
  crowdStepBeside<bench::BulletContactReference>(state);
}
void BM_CrowdStepBesideContactTest(benchmark::State& state) {
  crowdStepBeside<bench::BulletContactTestReference>(state);
}

#endif  // CROWDHOP_HAVE_BULLET

// A crowd ball's sampling: every ball keeps one routine that waits 0.07 s, notes the ball's
// position and waits again.
class Sampler : public Component {
 public:
  void onCreate() override { startRoutine(sample()); }
  Vec3 saved;

 private:
  Routine sample() {
    for (;;) {
      co_await waitSeconds(0.07f);
      saved = object().position();
    }
  }
};

// The same, the way the game's balls do it: each routine starts a fresh one and ends.
class RestartingSampler : public Component {
 public:
  void onCreate() override { startRoutine(sample()); }
  Vec3 saved;

 private:
  Routine sample() {
    co_await waitSeconds(0.07f);
    saved = object().position();
    startRoutine(sample());
  }
};

template <class T>
void routineFrames(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  Engine engine(benchConfig());
  for (size_t i = 0; i < balls; ++i) {
    SceneObject& o = engine.scene().create("Ball");
    o.setPosition({static_cast<float>(i % 13), 1.0f, static_cast<float>(i % 101)});
    o.addComponent<T>();
  }
  engine.time().setTimeScale(1.0f);
  for (int i = 0; i < 60; ++i) engine.runFrame({}, 1.0 / 60.0);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) engine.runFrame({}, 1.0 / 60.0);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
  state.counters["waiting"] = static_cast<double>(engine.routines().waitingCount());
}

void BM_SamplingRoutinesLoop(benchmark::State& state) {
  routineFrames<Sampler>(state);
}
void BM_SamplingRoutinesRestart(benchmark::State& state) {
  routineFrames<RestartingSampler>(state);
}

// The memory of one crowd ball: a root object with a sphere collider, a child for its body, one
// component with the fields a ball keeps, and one waiting routine.
class CrowdBallState : public Component {
 public:
  void onCreate() override { startRoutine(sample()); }
  void onFrame() override { pulse = !pulse; }
  void onContact(const Contact& c) override { contact = c.point; }

  Vec3 saved, contact;
  bool pulse = false;
  float size = 1.0f;
  std::shared_ptr<std::vector<SceneObject*>> list;

 private:
  Routine sample() {
    for (;;) {
      co_await waitSeconds(0.07f);
      saved = object().position();
    }
  }
};

void BM_CrowdBallMemory(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  double perBall = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(benchConfig());
    auto list = std::make_shared<std::vector<SceneObject*>>();
    engine->physics().setLayerCollision(kCrowdLayer, kCrowdLayer, false);
    engine->runFrame({}, 1.0 / 60.0);
    const size_t before = bench::heapInUse();
    state.ResumeTiming();
    for (size_t i = 0; i < balls; ++i) {
      SceneObject& root = engine->scene().create("Ball");
      root.setPosition({0.0f, 1.0f, static_cast<float>(i)});
      engine->physics().addSphere(root, kRadius, kCrowdLayer);
      SceneObject& body = engine->scene().create("Body", &root);
      body.setLocalScale({2.0f, 2.0f, 2.0f});
      root.addComponent<CrowdBallState>().list = list;
    }
    engine->runFrame({}, 1.0 / 60.0);  // creation steps: every routine is waiting now
    state.PauseTiming();
    perBall = static_cast<double>(bench::heapInUse() - before) / static_cast<double>(balls);
    if (engine->routines().waitingCount() != balls) state.SkipWithError("routines not waiting");
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_ball"] = perBall;
}

// The crowd sizes of the step goals: from a crowd in the L2 cache to one far beyond the L3.
using bench::crowdSizes;

BENCHMARK(BM_CrowdStepOurs)->Apply(crowdSizes);
BENCHMARK(BM_CrowdStepOursThroughObjects)->Apply(crowdSizes);
BENCHMARK(BM_CrowdStepOursWithLeader)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdStepStreamingFloor)->Apply(crowdSizes);
#ifdef CROWDHOP_HAVE_BULLET
BENCHMARK(BM_CrowdStepBullet)->Apply(crowdSizes);
BENCHMARK(BM_CrowdStepBulletContactTest)->Apply(crowdSizes);
BENCHMARK(BM_CrowdStepBesideBullet)->Apply(crowdSizes)->UseManualTime();
BENCHMARK(BM_CrowdStepBesideContactTest)->Apply(crowdSizes)->UseManualTime();
BENCHMARK(BM_CrowdStepParts)->Apply(crowdSizes);
#endif
BENCHMARK(BM_SamplingRoutinesLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingRoutinesRestart)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdBallMemory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdhop::engine
