// Game time and timed routines: the time scale, the fixed physics step and its cap, and when
// routines resume and end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "support/cases.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;
using crowdhop::testing::quietConfig;

// The frame length that the traced frame numbers below count in: n frames end at n/60 s of real
// time, and of game time too at scale 1.
constexpr double kFrame = 1.0 / 60.0;
// Widened from the engine's float constant instead of written as a double literal, so bounds such
// as nine steps use the same value that the constant holds.
constexpr double kStep = static_cast<double>(Time::kFixedDeltaTime);

// A plain struct, so a test can copy it as a snapshot and compare the counts from before and after
// a stretch of frames.
struct Counts {
  int physics = 0;
  int frames = 0;
  int afterFrames = 0;
  std::vector<float> frameDeltas;
};

class StepCounter : public Component {
 public:
  explicit StepCounter(Counts& c) : c_(c) {}
  void onPhysicsStep() override {
    ++c_.physics;
    // Inside a physics step deltaTime() has to read as the fixed step, while onFrame below sees
    // the scaled length of the whole frame through the same call.
    EXPECT_FLOAT_EQ(engine().time().deltaTime(), Time::kFixedDeltaTime);
  }
  void onFrame() override {
    ++c_.frames;
    c_.frameDeltas.push_back(engine().time().deltaTime());
  }
  void onAfterFrame() override { ++c_.afterFrames; }

 private:
  // The tests declare their Counts after the engine, so it is destroyed first. Nothing here may
  // touch it during teardown; a destructor that counted would write to a dead object.
  Counts& c_;
};

// Waits once and records the frame it resumed in.
class WaitsOnce : public Component {
 public:
  WaitsOnce(float seconds, long long& resumedFrame) : seconds_(seconds), frame_(resumedFrame) {}
  // The wait is counted from the game time at which the component is created, so a test that adds
  // it before the first frame starts it at 0.
  void onCreate() override { startRoutine(wait(seconds_)); }

 private:
  Routine wait(float s) {
    co_await waitSeconds(s);
    frame_ = engine().time().frameCount();
  }
  float seconds_;
  // Keeps the caller's starting value, -1 in these tests, until the wait is over. Frames count
  // from 1, so -1 cannot be mistaken for a real frame.
  long long& frame_;
};

TEST(EngineTime, ScaleZeroRunsNoPhysicsAndFreezesWaitsButFramesGoOn) {
  Engine engine(quietConfig());
  Counts counts;
  long long resumed = -1;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  engine.scene().create("W").addComponent<WaitsOnce>(0.05f, resumed);
  engine.time().setTimeScale(0.0f);
  for (int i = 0; i < 120; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(counts.physics, 0);
  EXPECT_EQ(counts.frames, 120);
  EXPECT_EQ(counts.afterFrames, 120);
  EXPECT_EQ(resumed, -1);
  EXPECT_EQ(engine.time().time(), 0.0);
  EXPECT_NEAR(engine.time().unscaledTime(), 2.0, 1e-9);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), static_cast<float>(kFrame));
  EXPECT_EQ(counts.frameDeltas.back(), 0.0f);

  // Time runs again: the wait elapses 0.05 s of game time later, in the third frame.
  engine.time().setTimeScale(1.0f);
  // Frames were counted at scale zero as well, so these are 121, 122 and 123. Game time goes 1/60,
  // 2/60, 3/60 s, and the last reaches the 0.05 s wait, which is also long enough for two physics
  // steps.
  for (int i = 0; i < 3; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(resumed, 123);
  EXPECT_GT(counts.physics, 0);
}

TEST(EngineTime, APausedEngineRunsNothingAndNoTimePassesThenGoesOnWhereItStood) {
  Engine engine(quietConfig());
  Counts counts;
  long long resumed = -1;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  engine.scene().create("W").addComponent<WaitsOnce>(0.1f, resumed);
  engine.time().setTimeScale(1.05f);
  // Three frames at scale 1.05 give 3 * 0.0175 = 0.0525 s of game time: two physics steps have run
  // and the 0.1 s wait is about half over when the pause comes.
  for (int i = 0; i < 3; ++i) engine.runFrame({}, kFrame);
  const Counts before = counts;
  const double gameTime = engine.time().time(), realTime = engine.time().unscaledTime();

  engine.setPaused(true);
  InputFrame press;
  press.touches.push_back({0, TouchPhase::Began, {10, 10}});
  press.clicks.push_back({10, 10});
  for (int i = 0; i < 120; ++i) engine.runFrame(press, kFrame);
  EXPECT_EQ(counts.physics, before.physics);
  EXPECT_EQ(counts.frames, before.frames);
  EXPECT_EQ(counts.afterFrames, before.afterFrames);
  EXPECT_EQ(resumed, -1);
  // Compared exactly, not with a tolerance: a paused frame adds nothing to either clock, so even a
  // rounding-sized change is an error. Scale zero differs, since there the unscaled clock goes on.
  EXPECT_EQ(engine.time().time(), gameTime);
  EXPECT_EQ(engine.time().unscaledTime(), realTime);
  EXPECT_EQ(engine.time().unscaledDeltaTime(), 0.0f);
  EXPECT_FALSE(engine.input().primaryPressed());      // a paused frame's touches reach nobody
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.05f);  // the game's own scale is left alone

  engine.setPaused(false);
  // The wait is due at 0.1 s. With 0.0525 s already behind it, the third of these frames brings
  // game time to 6 * 0.0175 = 0.105 s and resumes it.
  for (int i = 0; i < 6; ++i) engine.runFrame({}, kFrame);
  EXPECT_GT(counts.physics, before.physics);
  EXPECT_EQ(counts.frames, before.frames + 6);
  EXPECT_NE(resumed, -1);  // the wait went on from where it stood
}

TEST(EngineTime, NegativeScaleIsTakenAsZero) {
  Engine engine(quietConfig());
  engine.time().setTimeScale(-2.0f);
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  engine.runFrame({}, 1.0);
  EXPECT_EQ(engine.time().time(), 0.0);
}

struct StepRateCase {
  const char* name;
  float scale;
  int frames;
  int expectedSteps;
};

class EngineStepRate : public ::testing::TestWithParam<StepRateCase> {};

// No case needs more than two steps in a frame (double speed gives 0.0333 s a frame, under two
// steps of 0.02 s), so the step cap drops nothing and the totals are exact. The 6000-frame case
// would show rounding that adds up to a lost or extra step.
TEST_P(EngineStepRate, SixtiethFramesGiveFiftyStepsPerScaledSecond) {
  const StepRateCase& tc = GetParam();
  Engine engine(quietConfig());
  Counts counts;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  engine.time().setTimeScale(tc.scale);
  for (int i = 0; i < tc.frames; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(counts.physics, tc.expectedSteps);
  EXPECT_NEAR(engine.time().time(), tc.frames * kFrame * static_cast<double>(tc.scale), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Scales, EngineStepRate,
                         ::testing::Values(StepRateCase{"OneSecond", 1.0f, 60, 50},
                                           StepRateCase{"HundredSeconds", 1.0f, 6000, 5000},
                                           StepRateCase{"DoubleSpeed", 2.0f, 60, 100},
                                           StepRateCase{"HalfSpeed", 0.5f, 60, 25}),
                         CaseName());

// Steps due after n frames are the whole part of n * 50 / 60, so the totals run 0, 1, 2, 3, 4, 5.
// The sixth frame ends right on a step boundary at 0.1 s, and that step must not slip into the
// next frame.
TEST(EngineTime, StepsAreSpreadEvenlyOverSixtiethFrames) {
  Engine engine(quietConfig());
  Counts counts;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    const int before = counts.physics;
    engine.runFrame({}, kFrame);
    perFrame.push_back(counts.physics - before);
  }
  // 1/60 s frames over 1/50 s steps: a frame without a step, then four with one.
  EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

struct CapCase {
  const char* name;
  double realSeconds;
  float scale;
};

class EngineStepCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(EngineStepCap, LongFramesRunEightStepsAndDropTheRest) {
  // The cap is the game's: eight physics steps at most in one frame, whatever the constant says.
  constexpr int kCap = 8;
  const CapCase& tc = GetParam();
  Engine engine(quietConfig());
  Counts counts;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  engine.time().setTimeScale(tc.scale);
  engine.runFrame({}, tc.realSeconds);
  EXPECT_EQ(counts.physics, kCap);
  // Game time only advances by what was simulated (plus less than one step kept for later).
  EXPECT_GE(engine.time().time(), kCap * kStep - 1e-9);
  EXPECT_LT(engine.time().time(), (kCap + 1) * kStep);
  // This is the first frame, so its delta has to equal the whole game time. Frame code therefore
  // sees the shortened length too, and does not move further than physics did.
  EXPECT_FLOAT_EQ(counts.frameDeltas.back(), static_cast<float>(engine.time().time()));
  EXPECT_LT(engine.time().unscaledTime() - tc.realSeconds, 1e-9);

  // Nothing of the dropped time comes back later.
  engine.time().setTimeScale(1.0f);
  const int before = counts.physics;
  // Less than one step was kept, and this frame adds half a step, so under 1.5 steps are waiting
  // and at most one can run. The scale was reset first because at 1e30 even this short frame would
  // fill the cap again.
  engine.runFrame({}, kStep * 0.5);
  EXPECT_LE(counts.physics - before, 1);
}

// NineSteps sits just past the cap and must lose time. At the other end, one second at scale 1e30
// would be about 5e31 steps, more than a 64-bit integer holds, so the limit has to apply before
// any such count is converted.
INSTANTIATE_TEST_SUITE_P(Frames, EngineStepCap,
                         ::testing::Values(CapCase{"NineSteps", 9 * kStep, 1.0f},
                                           CapCase{"OneSecond", 1.0, 1.0f},
                                           CapCase{"OneHour", 3600.0, 1.0f},
                                           CapCase{"HugeFrame", 1e12, 1.0f},
                                           CapCase{"HugeTimeScale", 1.0, 1e30f}),
                         CaseName());

TEST(EngineTime, BadFrameTimesCountAsNoTime) {
  Engine engine(quietConfig());
  Counts counts;
  engine.scene().create("O").addComponent<StepCounter>(counts);
  // NaN compares false with everything, so a check for negative values alone would let it through.
  // One engine takes all three, so a NaN or infinity that reached a clock would still be there in
  // the final checks.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    engine.runFrame({}, bad);
  EXPECT_EQ(counts.physics, 0);
  EXPECT_EQ(counts.frames, 3);
  EXPECT_EQ(engine.time().time(), 0.0);
  EXPECT_EQ(engine.time().unscaledTime(), 0.0);
}

struct WaitCase {
  const char* name;
  float seconds;
  long long expectedFrame;  // frame (counted from 1) that resumes it, at 1/60 s frames
};

class EngineRoutineWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EngineRoutineWait, ResumesInTheFirstFrameAfterTheWait) {
  const WaitCase& tc = GetParam();
  Engine engine(quietConfig());
  long long resumed = -1;
  engine.scenes().addScene(
      0, "s", [&](Scene& s) { s.create("W").addComponent<WaitsOnce>(tc.seconds, resumed); });
  engine.start(0);  // the routine starts waiting at game time 0
  // The loop stops at the resume, and 60 frames is twice the longest wait in the table. A routine
  // that never wakes leaves -1 and fails instead of hanging.
  for (int i = 0; i < 60 && resumed < 0; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(resumed, tc.expectedFrame) << "wait of " << tc.seconds << " s";
}

// A wait ends in the first frame whose end time reaches it: 0.07 s lies between 4/60 = 0.0667 and
// 5/60 = 0.0833, so frame 5. 0.1f is slightly more than 0.1 as a double, yet frame 6 must still
// resume it, so rounding may not cost a frame. Zero and negative waits still give way until frame
// 1.
INSTANTIATE_TEST_SUITE_P(
    Waits, EngineRoutineWait,
    ::testing::Values(WaitCase{"Zero", 0.0f, 1}, WaitCase{"Negative", -1.0f, 1},
                      WaitCase{"ShorterThanAFrame", 0.01f, 1}, WaitCase{"JustOverAFrame", 0.02f, 2},
                      WaitCase{"BetweenFrames", 0.07f, 5}, WaitCase{"SixFrames", 0.1f, 6},
                      WaitCase{"QuarterSecond", 0.25f, 15}, WaitCase{"HalfSecond", 0.5f, 30}),
    CaseName());

// Logs what its routines do; every routine belongs to this component.
class RoutineHost : public Component {
 public:
  explicit RoutineHost(std::vector<std::string>& log) : log_(log) {}
  // Writes to the log during teardown, so each test has to declare its log before the engine; the
  // other order would append to a destroyed vector.
  ~RoutineHost() override { log_.push_back("host gone"); }

  // The name is taken by value because a coroutine keeps its parameters in its frame across the
  // wait. A reference to a temporary string would dangle once the starting statement ended.
  Routine waitThenLog(float seconds, std::string name) {
    co_await waitSeconds(seconds);
    log_.push_back(name + "@" + std::to_string(engine().time().frameCount()));
  }
  // Has no way out of its own; it stops only when its frame is destroyed while waiting, which the
  // tests on destroyed components rely on.
  Routine loop(float seconds, std::string name) {
    for (;;) {
      co_await waitSeconds(seconds);
      log_.push_back(name + "@" + std::to_string(engine().time().frameCount()));
    }
  }
  Routine startsAnother() {
    co_await waitSeconds(0.01f);
    log_.push_back("outer@" + std::to_string(engine().time().frameCount()));
    startRoutine(waitThenLog(0.0f, "inner"));
  }
  // Logs on both sides of the wait, to show that the body runs at once when started and that even
  // a zero wait suspends it.
  Routine lateZeroWait() {
    log_.push_back("started@" + std::to_string(engine().time().frameCount()));
    co_await waitSeconds(0.0f);
    log_.push_back("zero@" + std::to_string(engine().time().frameCount()));
  }

  bool startInFrame = false;
  void onFrame() override {
    // The exchange clears the flag as it reads it, so setting it once starts one routine and not
    // one in each later frame.
    if (std::exchange(startInFrame, false)) startRoutine(lateZeroWait());
  }

 private:
  std::vector<std::string>& log_;
};

TEST(EngineRoutine, RunsAtOnceUpToItsFirstWait) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  RoutineHost& host = engine.scene().create("H").addComponent<RoutineHost>(log);
  engine.runFrame({}, kFrame);
  host.startRoutine(host.lateZeroWait());
  EXPECT_EQ(log, std::vector<std::string>{"started@1"});
  EXPECT_EQ(engine.routines().waitingCount(), 1u);
}

TEST(EngineRoutine, ARoutineStartedInARoutineWaitsForALaterFrame) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  RoutineHost& host = engine.scene().create("H").addComponent<RoutineHost>(log);
  host.startRoutine(host.startsAnother());
  // The outer wait of 0.01 s is due in frame 1. The inner zero wait begins while that frame is
  // resuming routines and its wake time has already come, yet it is held until frame 2; otherwise
  // a loop of zero waits could keep one frame busy for ever.
  for (int i = 0; i < 3; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "inner@2"}));
}

TEST(EngineRoutine, AZeroWaitStartedInAFrameStepResumesInTheNextFrame) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  RoutineHost& host = engine.scene().create("H").addComponent<RoutineHost>(log);
  engine.runFrame({}, kFrame);
  host.startInFrame = true;
  for (int i = 0; i < 3; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"started@2", "zero@3"}));
}

TEST(EngineRoutine, DueRoutinesResumeInWakeOrder) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  RoutineHost& host = engine.scene().create("H").addComponent<RoutineHost>(log);
  // Started in the order b, a, c, so neither start order nor its reverse gives the expected
  // result. Wake time puts a first, and b comes before c only because it began waiting earlier.
  host.startRoutine(host.waitThenLog(0.05f, "b"));
  host.startRoutine(host.waitThenLog(0.03f, "a"));
  host.startRoutine(host.waitThenLog(0.05f, "c"));
  host.startRoutine(host.waitThenLog(0.2f, "late"));
  engine.runFrame({}, 0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@1"}));
}

// Loops of several wait lengths, started in different frames, some of them starting a wait of
// another length as they resume, with frames of uneven lengths so that one frame finds many wake
// times due in every queue: whatever queue each wait sits in, every frame resumes the due
// routines in order of their wake time, and of when they began waiting among equal ones.
class WakeOrderHost : public Component {
 public:
  struct Wake {
    double at;
    uint64_t order;
    long long frame;
    friend bool operator<(const Wake& a, const Wake& b) {
      return a.at < b.at || (a.at == b.at && a.order < b.order);
    }
  };
  std::vector<Wake> resumed;

  Routine loop(float seconds, float other) {
    // Every third wait uses the other length, so one routine moves between wait lengths as it
    // resumes.
    for (int k = 0;; ++k) {
      const float wait = k % 3 == 2 ? other : seconds;
      // The prediction is made just before suspending, from the same game time the wait starts at.
      // Nothing runs between next_++ and the co_await, so the numbers follow the order in which
      // the waits begin.
      const Wake expected{engine().time().time() + static_cast<double>(wait), next_++, 0};
      co_await waitSeconds(wait);
      resumed.push_back({expected.at, expected.order, engine().time().frameCount()});
    }
  }

 private:
  uint64_t next_ = 0;
};

TEST(EngineRoutine, DueRoutinesOfEveryWaitLengthResumeInWakeOrder) {
  Engine engine(quietConfig());
  WakeOrderHost& host = engine.scene().create("H").addComponent<WakeOrderHost>();
  // Each loop is paired with the length two places on: 0 with 0.05, 0.02 with 0.07, 0.05 with
  // 0.15, 0.07 with 0 and 0.15 with 0.02. Six rounds of five make 30 loops.
  const float waits[] = {0.0f, 0.02f, 0.05f, 0.07f, 0.15f};
  for (int frame = 0; frame < 6; ++frame) {
    for (size_t w = 0; w < std::size(waits); ++w)
      host.startRoutine(host.loop(waits[w], waits[(w + 2) % std::size(waits)]));
    engine.runFrame({}, kFrame);
  }
  // The 0.2 s frame is longer than eight physics steps, so game time advances by less than its
  // length. The predictions stay right because they are built on game time, not on these lengths.
  const double lengths[] = {kFrame, 0.1, 0.05, kFrame, 0.2};
  for (int frame = 0; frame < 40; ++frame) engine.runFrame({}, lengths[frame % 5]);
  const std::vector<WakeOrderHost::Wake>& r = host.resumed;
  // Also guards the loop below, which counts the first entry's frame before looking at any entry.
  ASSERT_GT(r.size(), 300u);
  size_t frames = 1;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].frame != r[i - 1].frame) {
      ++frames;
      continue;
    }
    // Comparing neighbours is enough, as the order is transitive. The start numbers are unique, so
    // no two entries are equal and a strict comparison holds even for equal wake times.
    EXPECT_TRUE(r[i - 1] < r[i]) << "resume " << i << " in frame " << r[i].frame;
  }
  EXPECT_EQ(frames, 46u);  // every frame resumed some
}

TEST(EngineRoutine, EndsWhenItsComponentIsDestroyed) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  SceneObject& o = engine.scene().create("H");
  RoutineHost& host = o.addComponent<RoutineHost>(log);
  host.startRoutine(host.loop(0.0f, "tick"));
  host.startRoutine(host.loop(0.03f, "slow"));
  for (int i = 0; i < 2; ++i) engine.runFrame({}, kFrame);
  // In frame 2 the tick comes first because its second wait was due at 1/60 s, before slow's 0.03
  // s.
  ASSERT_EQ(log, (std::vector<std::string>{"tick@1", "tick@2", "slow@2"}));
  // Both o and host dangle after this call, so the checks below go only through the engine and the
  // log.
  engine.scene().destroy(o);
  EXPECT_EQ(engine.routines().waitingCount(), 0u);
  for (int i = 0; i < 10; ++i) engine.runFrame({}, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"tick@1", "tick@2", "slow@2", "host gone"}));
}

TEST(EngineRoutine, EndsWhenItsSceneIsReplaced) {
  std::vector<std::string> log;
  Engine engine(quietConfig());
  engine.scenes().addScene(0, "a", [&](Scene& s) {
    RoutineHost& host = s.create("H").addComponent<RoutineHost>(log);
    host.startRoutine(host.waitThenLog(0.1f, "old"));
  });
  engine.start(0);
  engine.scenes().loadScene(0);
  // Without the reload, the first routine would wake at 0.1 s and log old@6. The second one starts
  // at 1/60 s and is due at 7/60 s, so old@7 tells the two apart.
  engine.runFrame({}, kFrame);
  ASSERT_EQ(log, std::vector<std::string>{"host gone"});
  for (int i = 0; i < 10; ++i) engine.runFrame({}, kFrame);
  // Only the new scene's routine resumes: 0.1 s after the reload at the end of frame 1.
  EXPECT_EQ(log, (std::vector<std::string>{"host gone", "old@7"}));
}

TEST(EngineRoutine, AWaitingRoutineIsFreedWithTheEngine) {
  // Run under the address sanitizer: the frame and its copies of the arguments must be freed.
  std::vector<std::string> log;
  {
    Engine engine(quietConfig());
    RoutineHost& host = engine.scene().create("H").addComponent<RoutineHost>(log);
    // A hundred characters do not fit a string's inline buffer, so the copy in the coroutine frame
    // owns heap memory that a frame never destroyed would leak. The 5 s wait is still pending when
    // the engine goes.
    host.startRoutine(host.waitThenLog(5.0f, std::string(100, 'x')));
    engine.runFrame({}, kFrame);
  }
  EXPECT_EQ(log, std::vector<std::string>{"host gone"});
}

}  // namespace
}  // namespace crowdhop::engine
