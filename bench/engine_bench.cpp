// Engine benchmarks: one physics step of a crowd against the track's boxes, half of it rolling
// across the platforms and touching them, half hopping to the next (ours, a streaming floor that
// only moves positions in a flat array, and Bullet doing the same contact detection through its
// collision world, through its contactTest and through its fastest parts), 100,000 timed routines
// sampling in a loop, and the memory of one crowd ball. Every figure is in ns (or bytes) per
// ball; see docs/performance.md for how to read them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "scenes/designer_values.hpp"
#include "scenes/templates.hpp"

#include "crowd_sizes.hpp"
#include "heap_in_use.hpp"

#ifdef CROWDHOP_HAVE_BULLET
#include "bullet_reference.hpp"
#endif

namespace crowdhop::engine {
namespace {

constexpr int kRows = 46;        // platforms of the longest track
constexpr int kCycleSteps = 30;  // 0.6 s of 50 Hz physics steps
constexpr int kOnPlatform = 15;  // of them rolling across a platform, the rest in the air
constexpr float kDepth = 0.05f;  // how far a rolling ball sinks into its platform
constexpr float kPlatformTop = 0.5f;
const float kRadius = scenes::DesignerValues{}.ballRadius;  // the game's ball
constexpr int kCrowdLayer = scenes::kCrowdLayer;

// The motion of every ball, a cycle of 30 steps: it lands on platform r, rolls 0.2 along the
// track in each of 15 steps, sunk 0.05 into the platform, then hops in 15 steps onto platform
// r + 1 (the last one back to the first), each ball at its own phase and sideways offset. So
// about half the crowd touches a box in every step, each ball moving across it (none at rest),
// and one ball in 30 begins a contact.
class CrowdMotion {
 public:
  explicit CrowdMotion(size_t balls) : balls_(balls) {
    Pcg32 r(2024);
    for (int row = 0; row < kRows; ++row)
      platforms_.push_back(
          {row == 0 ? 0.0f : r.range(-6.5f, 6.5f), 0.0f, 1.45f + 8.0f * static_cast<float>(row)});
    const float rolling = kPlatformTop + kRadius - kDepth;  // centre height on a platform
    for (int row = 0; row < kRows; ++row) {
      const Vec3 here = platforms_[static_cast<size_t>(row)];
      const Vec3 next = platforms_[static_cast<size_t>((row + 1) % kRows)];
      const Vec3 leave = here + Vec3{0.0f, rolling, 1.5f};
      const Vec3 land = next + Vec3{0.0f, rolling, -1.5f};
      for (int k = 0; k < kCycleSteps; ++k) {
        if (k < kOnPlatform) {
          at_.push_back(here + Vec3{0.0f, rolling, -1.5f + 0.2f * static_cast<float>(k)});
        } else {
          const float q = static_cast<float>(k - kOnPlatform + 1) / (kCycleSteps - kOnPlatform + 1);
          at_.push_back(leave + (land - leave) * q + Vec3{0.0f, 8.0f * q * (1.0f - q), 0.0f});
        }
      }
    }
    for (size_t i = 0; i < balls; ++i)
      sideways_.push_back(static_cast<float>(static_cast<int>((i * 7919u) % 301u) - 150) / 100.0f);
  }

  size_t balls() const { return balls_; }
  const std::vector<Vec3>& platforms() const { return platforms_; }

  // Calls f(i, position) for every ball i in step s, in ball order. Streams: one table read and
  // no division per ball, so the motion itself costs little next to what is timed.
  template <class F>
  void forEach(uint64_t s, F&& f) const {
    forRange(s, 0, balls_, f);
  }
  // The same for balls [first, end).
  template <class F>
  void forRange(uint64_t s, size_t first, size_t end, F&& f) const {
    const auto phase = static_cast<uint32_t>(s % kCycleSteps);
    const auto cycles = static_cast<uint32_t>((s / kCycleSteps) % kRows);
    // ball i starts at step i % 30 of a cycle on row (i / 30) % 46
    auto k = static_cast<uint32_t>(first % kCycleSteps);
    auto row = static_cast<uint32_t>((first / kCycleSteps) % kRows);
    const Vec3* table = at_.data();
    for (size_t i = first; i < end; ++i) {
      uint32_t within = k + phase;
      uint32_t on = row + cycles;
      if (within >= kCycleSteps) within -= kCycleSteps, ++on;
      if (on >= kRows) on -= kRows;
      Vec3 p = table[on * kCycleSteps + within];
      p.x += sideways_[i];
      f(i, p);
      if (++k == kCycleSteps) {
        k = 0;
        if (++row == kRows) row = 0;
      }
    }
  }
  // The platform that ball i lands on in step s, or -1 when it lands on none.
  int landsOn(size_t i, uint64_t s) const {
    const uint64_t t = i % kCycleSteps + s;
    if (t % kCycleSteps != 0) return -1;
    return static_cast<int>((i / kCycleSteps + t / kCycleSteps) % kRows);
  }
  // How many balls land in step s, and how many touch a platform.
  size_t landing(uint64_t s) const { return countPhase(s, 0, 1); }
  size_t touching(uint64_t s) const { return countPhase(s, 0, kOnPlatform); }

 private:
  // Balls whose step of the cycle in step s is in [from, from + n).
  size_t countPhase(uint64_t s, uint32_t from, uint32_t n) const {
    size_t count = 0;
    for (uint32_t k = from; k < from + n; ++k) {
      // ball i is at step (i + s) % 30: i = k - s mod 30, then every 30th
      const auto first = static_cast<size_t>((k + kCycleSteps - s % kCycleSteps) % kCycleSteps);
      if (first < balls_) count += (balls_ - first + kCycleSteps - 1) / kCycleSteps;
    }
    return count;
  }

  size_t balls_;
  std::vector<Vec3> platforms_;
  std::vector<Vec3> at_;  // by row and step of the cycle, before the sideways offset
  std::vector<float> sideways_;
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
  explicit OurWorld(const CrowdMotion& m, bool leader = false, bool listeners = true)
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
      const uint32_t box = o.boxCollider()->id & ~kBoxIdBit;
      if (platformOfBox.size() <= box) platformOfBox.resize(box + 1, ~0u);
      platformOfBox[box] = static_cast<uint32_t>(boxIds.size());
      boxIds.push_back(o.boxCollider()->id);
    }
    for (size_t i = 0; i < m.balls(); ++i) {
      SceneObject& o = engine.scene().create("Ball");
      o.setTag(Tag("BallFollow"));
      o.setPosition({0.0f, -100.0f, 0.0f});  // below the track until the first step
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

  // The (ball, platform) of each contact the last step began.
  template <class F>
  void forEachBegan(F&& f) {
    for (const Physics::Event& e : engine.physics().events())
      f(e.sphere - sphereIds.front(), platformOfBox[e.other & ~kBoxIdBit]);
  }

  const CrowdMotion& motion;
  Engine engine;
  std::vector<SceneObject*> balls;
  std::vector<ContactCounter*> boxCounters;
  std::vector<uint32_t> sphereIds, boxIds;
  std::vector<uint32_t> platformOfBox;  // by box index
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
  const CrowdMotion motion(balls);
  OurWorld world(motion, leader);
  uint64_t s = 1;
  for (int i = 0; i < kCycleSteps; ++i) world.step(s++);  // warm up: every ball has landed once
  const long long before = world.boxCounters[0]->count;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) world.step(s++, throughObjects);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
  long long contacts = 0;
  for (ContactCounter* c : world.boxCounters) contacts += c->count;
  benchmark::DoNotOptimize(contacts - before);
  state.counters["began_per_step"] = static_cast<double>(world.engine.physics().events().size());
  state.counters["touching_per_step"] = static_cast<double>(motion.touching(s - 1));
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
void streamOnce(const CrowdMotion& motion, uint64_t s, std::vector<Vec3>& positions) {
  Vec3* out = positions.data();
  motion.forEach(s, [out](size_t i, Vec3 p) { out[i] = p; });
  int low = 0;
  for (const Vec3& p : positions) low += p.y <= 1.0f;
  benchmark::DoNotOptimize(low);
  benchmark::ClobberMemory();
}

void BM_CrowdStepStreamingFloor(benchmark::State& state) {
  const auto balls = static_cast<size_t>(state.range(0));
  const CrowdMotion motion(balls);
  std::vector<Vec3> positions(balls);
  uint64_t s = 1;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) streamOnce(motion, s++, positions);
  const auto t1 = std::chrono::steady_clock::now();
  reportPerBall(state, t1 - t0, balls);
}

#ifdef CROWDHOP_HAVE_BULLET

// What one step began, in a form that does not depend on the order the contacts came in: their
// number and two sums of their (ball, platform) pairs, each pair mixed differently. Two steps
// that began different contacts give different digests but for a chance of about 2^-64.
struct BeganDigest {
  uint64_t count = 0, sum = 0, mixed = 0;

  void add(uint32_t ball, uint32_t platform) {
    const uint64_t key = (uint64_t{ball} << 32) | platform;
    ++count;
    sum += mix(key);
    mixed += mix(key ^ 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull;
  }
  bool operator==(const BeganDigest&) const = default;

 private:
  static uint64_t mix(uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

BeganDigest digestOf(OurWorld& w) {
  BeganDigest d;
  w.forEachBegan([&d](uint32_t ball, uint32_t platform) { d.add(ball, platform); });
  return d;
}
BeganDigest digestOf(const std::vector<bench::BeganContact>& began) {
  BeganDigest d;
  for (const bench::BeganContact& b : began) d.add(b.sphere, b.box);
  return d;
}

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;  // (ball, platform) in ball order

Pairs sortedPairs(OurWorld& w) {
  Pairs out;
  w.forEachBegan([&out](uint32_t ball, uint32_t platform) { out.emplace_back(ball, platform); });
  std::sort(out.begin(), out.end());
  return out;
}
Pairs sortedPairs(const std::vector<bench::BeganContact>& began) {
  Pairs out;
  for (const bench::BeganContact& b : began) out.emplace_back(b.sphere, b.box);
  std::sort(out.begin(), out.end());
  return out;
}

// Bullet's sphere grown by our contact offset, so both count the same distances as touching.
float bulletRadius() {
  return kRadius + Physics::kDefaultContactOffset;
}

std::vector<bench::RefBox> referenceBoxes(const CrowdMotion& m) {
  std::vector<bench::RefBox> boxes;
  for (const Vec3& p : m.platforms())
    boxes.push_back({{p.x, p.y + 0.25f, p.z}, {2.0f, 0.25f, 2.0f}});
  return boxes;
}

void fill(const CrowdMotion& m, uint64_t s, std::vector<bench::F3>& positions) {
  bench::F3* out = positions.data();
  m.forEach(s, [out](size_t i, Vec3 p) { out[i] = {p.x, p.y, p.z}; });
}

// A Bullet side of the comparison: its own positions and began contacts.
template <class Reference>
struct BulletSide {
  BulletSide(const CrowdMotion& m)
      : motion(m), bullet(referenceBoxes(m), m.balls(), bulletRadius()), positions(m.balls()) {}

  // One step: the motion's positions handed over, the began contacts found.
  void step(uint64_t s) {
    fill(motion, s, positions);
    began.clear();
    bullet.step(positions.data(), began);
    benchmark::DoNotOptimize(began.data());
  }

  const CrowdMotion& motion;
  Reference bullet;
  std::vector<bench::F3> positions;
  std::vector<bench::BeganContact> began;
};

// Every side of the comparison, stepped through the same steps. Ours tells the components of
// both objects of every began contact; ours telling nobody has no component on any object, so
// the began contacts are found and walked but no handler runs, which is what the Bullet sides
// do; the floor only streams the positions.
enum Side : int { kOurs, kOursTellingNobody, kKernel, kContactTest, kWorld, kFloor, kSides };
constexpr std::array<const char*, kSides> kSideNames = {
    "ours", "ours telling nobody", "Bullet kernel", "Bullet contactTest", "Bullet world", "floor"};

// Bullet's collision world refits every teleported sphere in its broadphase tree and collides it
// against the tree, the other spheres included: a crowd packed onto 46 platforms overlaps the
// bounds of more spheres the larger it is (a few at 1,000 balls, a few hundred at 100,000), each
// pair found and then dropped by the filter groups. Its step grows faster than the crowd (13 us
// per ball at 100,000, where the warm-up alone takes a minute), so it runs beside the others up
// to this size.
constexpr size_t kWorldUpTo = 10000;

struct Sides {
  explicit Sides(const CrowdMotion& m)
      : motion(m), ours(m), silent(m, false, false), kernel(m), contactTest(m), floor(m.balls()) {
    if (m.balls() <= kWorldUpTo)
      world = std::make_unique<BulletSide<bench::BulletWorldReference>>(m);
  }

  bool runs(int side) const { return side != kWorld || world; }
  void step(int side, uint64_t s) {
    switch (side) {
      case kOurs:
        ours.step(s);
        break;
      case kOursTellingNobody:
        silent.step(s);
        break;
      case kKernel:
        kernel.step(s);
        break;
      case kContactTest:
        contactTest.step(s);
        break;
      case kWorld:
        world->step(s);
        break;
      default:
        streamOnce(motion, s, floor);
        break;
    }
  }
  BeganDigest digest(int side) {
    switch (side) {
      case kOurs:
        return digestOf(ours);
      case kOursTellingNobody:
        return digestOf(silent);
      case kKernel:
        return digestOf(kernel.began);
      case kContactTest:
        return digestOf(contactTest.began);
      case kWorld:
        return digestOf(world->began);
      default:
        return {};
    }
  }
  // The step's contacts of every side that finds them against ours, and ours against what the
  // motion says lands (in the first step every ball on a platform begins a contact): an empty
  // string when all agree.
  std::string compare(uint64_t s, bool first) {
    const Pairs mine = sortedPairs(ours);
    for (int side = kOursTellingNobody; side < kFloor; ++side) {
      if (!runs(side)) continue;
      const Pairs theirs = side == kOursTellingNobody ? sortedPairs(silent)
                           : side == kKernel          ? sortedPairs(kernel.began)
                           : side == kContactTest     ? sortedPairs(contactTest.began)
                                                      : sortedPairs(world->began);
      if (theirs != mine)
        return std::string("began contacts differ in step ") + std::to_string(s) + ": ours " +
               std::to_string(mine.size()) + ", " + kSideNames[side] + " " +
               std::to_string(theirs.size());
    }
    if (first) return {};
    for (const auto& [ball, platform] : mine)
      if (motion.landsOn(ball, s) != static_cast<int>(platform))
        return "step " + std::to_string(s) + ": ball " + std::to_string(ball) +
               " began a contact where it does not land";
    if (mine.size() != motion.landing(s))
      return "step " + std::to_string(s) + ": " + std::to_string(mine.size()) +
             " began contacts for " + std::to_string(motion.landing(s)) + " landings";
    return {};
  }

  const CrowdMotion& motion;
  OurWorld ours, silent;
  BulletSide<bench::BulletContactReference> kernel;
  BulletSide<bench::BulletContactTestReference> contactTest;
  std::unique_ptr<BulletSide<bench::BulletWorldReference>> world;
  std::vector<Vec3> floor;
};

// On a shared machine the load moves from minute to minute, and the ratio of two benchmarks run
// minutes apart moves with it. Here every iteration runs a block of steps of each side in turn,
// the order turned by one side from iteration to iteration (and from one repetition to the next)
// so that none always goes first, each step timed, so every ratio comes from the same seconds. A
// block is about a quarter of a million ball-steps (one step at 1M balls, 262 at 1k), so each
// world runs warm as in a benchmark of its own but for the block's first step. Between the timed
// steps, untimed, each side's began contacts of the step are noted as a digest, and at the end of
// the block every side's digests of every step are held to ours: the contact sets are checked in
// the timed runs, not only before. The first cycle of steps, untimed, compares the contacts
// themselves, with the motion's landings.
void BM_CrowdStepBeside(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto balls = static_cast<size_t>(state.range(0));
  const uint64_t block = std::max<uint64_t>(1, (uint64_t{1} << 18) / balls);
  const CrowdMotion motion(balls);
  Sides sides(motion);
  uint64_t s = 1;
  for (int i = 0; i < kCycleSteps; ++i, ++s) {  // every ball lands once in each world
    for (int side = 0; side < kSides; ++side)
      if (sides.runs(side)) sides.step(side, s);
    if (const std::string diff = sides.compare(s, i == 0); !diff.empty()) {
      state.SkipWithError(diff.c_str());
      return;
    }
  }
  std::array<Clock::duration, kSides> total{};
  std::array<std::vector<BeganDigest>, kSides> digests;
  for (auto& d : digests) d.resize(block);
  static int first = 0;  // carried on from one repetition to the next
  for (auto _ : state) {
    Clock::duration iteration{};
    for (int turn = 0; turn < kSides; ++turn) {
      const int side = (first + turn) % kSides;
      if (!sides.runs(side)) continue;
      for (uint64_t k = 0; k < block; ++k) {
        const Clock::time_point t0 = Clock::now();
        sides.step(side, s + k);
        const Clock::duration d = Clock::now() - t0;
        total[side] += d;
        iteration += d;
        digests[side][k] = sides.digest(side);
      }
    }
    for (uint64_t k = 0; k < block; ++k) {
      for (int side = kOursTellingNobody; side < kFloor; ++side) {
        if (!sides.runs(side) || digests[side][k] == digests[kOurs][k]) continue;
        const std::string why = std::string("began contacts differ in timed step ") +
                                std::to_string(s + k) + ": ours " +
                                std::to_string(digests[kOurs][k].count) + ", " + kSideNames[side] +
                                " " + std::to_string(digests[side][k].count);
        state.SkipWithError(why.c_str());
        return;
      }
      if (digests[kOurs][k].count != motion.landing(s + k)) {
        state.SkipWithError("ours began more or fewer contacts than the motion lands");
        return;
      }
    }
    // The whole iteration, every side's block: how long the benchmark runs does not depend on
    // how fast ours is.
    state.SetIterationTime(std::chrono::duration<double>(iteration).count());
    s += block;
    first = (first + 1) % kSides;
  }
  const auto steps = static_cast<double>(block);
  std::array<double, kSides> ns{};
  for (int side = 0; side < kSides; ++side) ns[side] = nsPerBall(state, total[side], balls) / steps;
  state.counters["ns_per_ball"] = ns[kOurs];
  state.counters["telling_nobody_ns_per_ball"] = ns[kOursTellingNobody];
  state.counters["kernel_ns_per_ball"] = ns[kKernel];
  state.counters["contact_test_ns_per_ball"] = ns[kContactTest];
  state.counters["floor_ns_per_ball"] = ns[kFloor];
  state.counters["kernel_per_ours"] = ns[kKernel] / ns[kOurs];
  state.counters["contact_test_per_ours"] = ns[kContactTest] / ns[kOurs];
  state.counters["ours_per_floor"] = ns[kOurs] / ns[kFloor];
  state.counters["kernel_per_ours_telling_nobody"] = ns[kKernel] / ns[kOursTellingNobody];
  state.counters["contact_test_per_ours_telling_nobody"] =
      ns[kContactTest] / ns[kOursTellingNobody];
  if (sides.world) {
    state.counters["world_ns_per_ball"] = ns[kWorld];
    state.counters["world_per_ours"] = ns[kWorld] / ns[kOurs];
    state.counters["world_per_ours_telling_nobody"] = ns[kWorld] / ns[kOursTellingNobody];
  }
  state.counters["touching_per_step"] = static_cast<double>(motion.touching(s));
  state.counters["began_per_step"] = static_cast<double>(motion.landing(s));
}

// Each step of ours and of the kernel in its two parts, block by block as beside, the two sides
// taking turns to go first: the motion handed over (ours run by run of sphere positions, the
// kernel's into its array of positions) and the step itself. Both sides pay for the motion, so
// it sets how far apart their totals can be. Their began contacts are held to each other in
// every step, untimed.
void BM_CrowdStepParts(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto balls = static_cast<size_t>(state.range(0));
  const uint64_t block = std::max<uint64_t>(1, (uint64_t{1} << 18) / balls);
  const CrowdMotion motion(balls);
  OurWorld ours(motion);
  BulletSide<bench::BulletContactReference> kernel(motion);
  uint64_t s = 1;
  for (int i = 0; i < kCycleSteps; ++i, ++s) {
    ours.step(s);
    kernel.step(s);
  }
  std::vector<BeganDigest> mine(block), theirs(block);
  Clock::duration ourMotion{}, ourStep{}, theirMotion{}, theirStep{};
  static bool oursFirst = true;  // carried on from one repetition to the next
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == oursFirst) {
        for (uint64_t k = 0; k < block; ++k) {
          const Clock::time_point t0 = Clock::now();
          ours.place(s + k);
          const Clock::time_point t1 = Clock::now();
          ours.engine.runFrame({}, static_cast<double>(Time::kFixedDeltaTime));
          ourMotion += t1 - t0;
          ourStep += Clock::now() - t1;
          mine[k] = digestOf(ours);
        }
      } else {
        for (uint64_t k = 0; k < block; ++k) {
          const Clock::time_point t0 = Clock::now();
          fill(motion, s + k, kernel.positions);
          const Clock::time_point t1 = Clock::now();
          kernel.began.clear();
          kernel.bullet.step(kernel.positions.data(), kernel.began);
          benchmark::DoNotOptimize(kernel.began.data());
          theirMotion += t1 - t0;
          theirStep += Clock::now() - t1;
          theirs[k] = digestOf(kernel.began);
        }
      }
    }
    if (mine != theirs) {
      state.SkipWithError("began contacts of ours and the kernel differ in a timed step");
      return;
    }
    s += block;
    oursFirst = !oursFirst;
  }
  const auto steps = static_cast<double>(block);
  state.counters["motion_ns_per_ball"] = nsPerBall(state, ourMotion, balls) / steps;
  state.counters["step_ns_per_ball"] = nsPerBall(state, ourStep, balls) / steps;
  state.counters["reference_motion_ns_per_ball"] = nsPerBall(state, theirMotion, balls) / steps;
  state.counters["reference_step_ns_per_ball"] = nsPerBall(state, theirStep, balls) / steps;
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
BENCHMARK(BM_CrowdStepBeside)->Apply(crowdSizes)->UseManualTime();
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
