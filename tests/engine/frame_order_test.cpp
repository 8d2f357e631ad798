// The engine's frame order and object lifetime: which step runs when, creation in scene order,
// first-frame steps of objects made mid-step, deferred scene loads, kept objects, and objects
// destroyed or made while a step list is being walked, components sleeping through frame steps,
// frame passes, and the scene's count of changes that kept pointers must heed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "support/cases.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;
using crowdhop::testing::quietConfig;

using Trace = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60.0;
// Exactly one fixed step of real time at scale 1.
constexpr double kOneStep = static_cast<double>(Time::kFixedDeltaTime);

// Writes "name:step" for every step it is given.
class Recorder : public Component {
 public:
  Recorder(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  ~Recorder() override { trace_.push_back(name_ + ":gone"); }
  void onCreate() override { add("create"); }
  void onFirstFrame() override { add("firstFrame"); }
  void onFrame() override { add("frame"); }
  void onPhysicsStep() override { add("physics"); }
  void onAfterFrame() override { add("afterFrame"); }
  void onContact(const Contact&) override { add("contact"); }
  void onTriggerEnter(const Collider&) override { add("trigger"); }

 protected:
  void add(const char* step) { trace_.push_back(name_ + ":" + step); }
  Trace& trace_;
  std::string name_;
};

Trace only(const Trace& trace, const std::string& prefix) {
  Trace out;
  for (const std::string& s : trace)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

// Every kind of step in one frame, in the engine's order, with a load requested by a frame step.
class FrameOrderRecorder : public Recorder {
 public:
  using Recorder::Recorder;
  void onCreate() override {
    add("create");
    startRoutine(wakeOnce());
  }
  void onFrame() override {
    add("frame");
    engine().scenes().loadScene(1);
  }
  void onAfterFrame() override {
    add("afterFrame");
    // The load waits until every step of the frame has run.
    EXPECT_EQ(engine().scenes().activeSceneIndex(), 0);
  }

 private:
  Routine wakeOnce() {
    co_await waitSeconds(0.001f);
    add("routine");
  }
};

struct FrameOrderCase {
  const char* name;
  double realSeconds;
  Trace expected;
};

class EngineFrameOrder : public ::testing::TestWithParam<FrameOrderCase> {};

TEST_P(EngineFrameOrder, StepsRunInTheEngineOrder) {
  const FrameOrderCase& tc = GetParam();
  Trace trace;
  Engine engine(quietConfig());
  engine.scenes().addScene(0, "first", [&](Scene& s) {
    SceneObject& box = s.create("Box");
    s.engine().physics().addBox(box, {1.0f, 1.0f, 1.0f});
    SceneObject& ball = s.create("Ball");
    ball.setPosition({0.0f, 0.9f, 0.0f});
    s.engine().physics().addSphere(ball, 0.5f);
    ball.addComponent<FrameOrderRecorder>(trace, "R");
  });
  engine.scenes().addScene(1, "second", [&](Scene&) { trace.push_back("load"); });
  engine.start(0);
  ASSERT_EQ(trace, Trace{"R:create"});
  trace.clear();
  engine.runFrame({}, tc.realSeconds);
  EXPECT_EQ(trace, tc.expected);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, EngineFrameOrder,
    ::testing::Values(FrameOrderCase{"NoPhysicsStep",
                                     0.01,
                                     {"R:firstFrame", "R:frame", "R:routine", "R:afterFrame",
                                      "R:gone", "load"}},
                      FrameOrderCase{"OnePhysicsStep",
                                     kOneStep,
                                     {"R:firstFrame", "R:physics", "R:contact", "R:frame",
                                      "R:routine", "R:afterFrame", "R:gone", "load"}},
                      // The pair keeps touching, so the second step begins no new contact.
                      FrameOrderCase{"TwoPhysicsSteps",
                                     2 * kOneStep,
                                     {"R:firstFrame", "R:physics", "R:contact", "R:physics",
                                      "R:frame", "R:routine", "R:afterFrame", "R:gone", "load"}}),
    CaseName());

// Makes an object from a template during its own creation step.
class Spawner : public Component {
 public:
  Spawner(Trace& trace, const ObjectTemplate& tmpl) : trace_(trace), tmpl_(tmpl) {}
  void onCreate() override {
    trace_.push_back("A:begin");
    object().scene().instantiate(tmpl_, {}, {});
    trace_.push_back("A:end");
  }

 private:
  Trace& trace_;
  const ObjectTemplate& tmpl_;
};

TEST(EngineCreation, RunsInSceneOrderAndAtOnceForObjectsMadeDuringCreation) {
  Trace trace;
  Engine engine(quietConfig());
  const ObjectTemplate made{"Made", {}, [&](Scene& s) -> SceneObject& {
                              SceneObject& o = s.create("Made");
                              o.addComponent<Recorder>(trace, "T");
                              return o;
                            }};
  const ObjectTemplate placed{"Placed", {}, [&](Scene& s) -> SceneObject& {
                                SceneObject& o = s.create("Placed");
                                o.addComponent<Recorder>(trace, "X");
                                SceneObject& child = s.create("PlacedChild", &o);
                                child.addComponent<Recorder>(trace, "Y");
                                return o;
                              }};
  engine.scenes().addScene(0, "scene", [&](Scene& s) {
    s.create("A").addComponent<Spawner>(trace, made);
    // A template placed by the scene itself waits for its turn in scene order.
    s.instantiate(placed, {1.0f, 2.0f, 3.0f}, {});
    s.create("B").addComponent<Recorder>(trace, "B");
    trace.push_back("built");
  });
  engine.start(0);
  EXPECT_EQ(trace,
            (Trace{"built", "A:begin", "T:create", "A:end", "X:create", "Y:create", "B:create"}));
  EXPECT_EQ(engine.scene().find("Placed")->position(), (Vec3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(engine.scene().find("PlacedChild")->position(), (Vec3{1.0f, 2.0f, 3.0f}));
}

TEST(EngineCreation, ObjectMadeDuringPlayGetsItsCreationStepAtOnce) {
  Trace trace;
  Engine engine(quietConfig());
  const ObjectTemplate made{"Made", {}, [&](Scene& s) -> SceneObject& {
                              SceneObject& o = s.create("Made");
                              o.addComponent<Recorder>(trace, "N");
                              return o;
                            }};
  struct MakesInFrame : Component {
    MakesInFrame(Trace& t, const ObjectTemplate& m) : trace(t), made(m) {}
    void onFrame() override {
      if (done) return;
      done = true;
      object().scene().instantiate(made, {}, {});
      trace.push_back("after instantiate");
    }
    Trace& trace;
    const ObjectTemplate& made;
    bool done = false;
  };
  engine.scene().create("Maker").addComponent<MakesInFrame>(trace, made);
  engine.runFrame({}, 0.005);  // no physics step in these frames
  // Its frame step waits for the next frame; its first-frame step for the next step of any kind.
  EXPECT_EQ(trace, (Trace{"N:create", "after instantiate"}));
  engine.runFrame({}, 0.005);
  EXPECT_EQ(trace,
            (Trace{"N:create", "after instantiate", "N:firstFrame", "N:frame", "N:afterFrame"}));
}

// Makes a new object when its ball touches something.
class MakesOnContact : public Component {
 public:
  explicit MakesOnContact(const ObjectTemplate& tmpl) : tmpl_(tmpl) {}
  void onContact(const Contact&) override { object().scene().instantiate(tmpl_, {}, {}); }

 private:
  const ObjectTemplate& tmpl_;
};

struct ContactMadeCase {
  const char* name;
  int physicsSteps;
  Trace expected;
};

class EngineObjectMadeInContact : public ::testing::TestWithParam<ContactMadeCase> {};

TEST_P(EngineObjectMadeInContact, TakesItsFirstFrameStepBeforeAnyOtherStep) {
  const ContactMadeCase& tc = GetParam();
  Trace trace;
  Engine engine(quietConfig());
  const ObjectTemplate made{"Made", {}, [&](Scene& s) -> SceneObject& {
                              SceneObject& o = s.create("Made");
                              o.addComponent<Recorder>(trace, "N");
                              return o;
                            }};
  SceneObject& box = engine.scene().create("Box");
  engine.physics().addBox(box, {1.0f, 1.0f, 1.0f});
  SceneObject& ball = engine.scene().create("Ball");
  ball.setPosition({0.0f, 0.9f, 0.0f});
  engine.physics().addSphere(ball, 0.5f);
  ball.addComponent<MakesOnContact>(made);
  engine.runFrame({}, tc.physicsSteps * kOneStep);
  EXPECT_EQ(only(trace, "N:"), tc.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EngineObjectMadeInContact,
    ::testing::Values(ContactMadeCase{"LastStepOfTheFrame",
                                      1,
                                      {"N:create", "N:firstFrame", "N:frame", "N:afterFrame"}},
                      ContactMadeCase{"MoreStepsFollow",
                                      3,
                                      {"N:create", "N:firstFrame", "N:physics", "N:physics",
                                       "N:frame", "N:afterFrame"}}),
    CaseName());

// Requests a load and then writes a value; the new scene must see the write.
struct LoadState {
  int written = 0;
  int seenByNewScene = -1;
  int keptFrames = 0;
  int dropped = 0;
};

class RequestsLoadThenWrites : public Component {
 public:
  explicit RequestsLoadThenWrites(LoadState& s) : state_(s) {}
  ~RequestsLoadThenWrites() override { ++state_.dropped; }
  void onFrame() override {
    engine().scenes().loadScene(1);
    state_.written = 42;
  }

 private:
  LoadState& state_;
};

class ReadsOnCreate : public Component {
 public:
  explicit ReadsOnCreate(LoadState& s) : state_(s) {}
  void onCreate() override { state_.seenByNewScene = state_.written; }

 private:
  LoadState& state_;
};

class CountsFrames : public Component {
 public:
  explicit CountsFrames(LoadState& s) : state_(s) {}
  void onFrame() override { ++state_.keptFrames; }

 private:
  LoadState& state_;
};

TEST(EngineSceneLoad, TakesEffectAfterTheFrameAndKeepsOnlyKeptObjects) {
  LoadState state;
  Engine engine(quietConfig());
  engine.scenes().addScene(0, "first", [&](Scene& s) {
    s.create("Requester").addComponent<RequestsLoadThenWrites>(state);
    SceneObject& kept = s.create("Kept");
    kept.keepAcrossLoads();
    kept.addComponent<CountsFrames>(state);
    s.create("KeptChild", &kept);
    SceneObject& parent = s.create("Parent");
    s.create("Child", &parent);
  });
  engine.scenes().addScene(1, "second", [&](Scene& s) {
    s.create("Reader").addComponent<ReadsOnCreate>(state);
    // The kept objects are still there while the new scene is built.
    EXPECT_NE(s.find("Kept"), nullptr);
  });
  engine.start(0);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 0);
  engine.runFrame({}, kFrame);

  EXPECT_EQ(state.seenByNewScene, 42);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
  EXPECT_EQ(engine.scenes().activeSceneName(), "second");
  EXPECT_EQ(state.dropped, 1);
  EXPECT_EQ(engine.scene().find("Requester"), nullptr);
  EXPECT_EQ(engine.scene().find("Parent"), nullptr);
  EXPECT_EQ(engine.scene().find("Child"), nullptr);
  ASSERT_NE(engine.scene().find("Kept"), nullptr);
  ASSERT_NE(engine.scene().find("KeptChild"), nullptr);
  EXPECT_EQ(engine.scene().find("KeptChild")->parent(), engine.scene().find("Kept"));
  EXPECT_NE(engine.scene().find("Reader"), nullptr);
  EXPECT_EQ(engine.scene().objectCount(), 3u);

  // The kept component keeps taking its steps in the new scene.
  const int before = state.keptFrames;
  engine.runFrame({}, kFrame);
  EXPECT_EQ(state.keptFrames, before + 1);
}

TEST(EngineSceneLoad, LastRequestWinsAndAnUnknownIndexIsAWarning) {
  Engine engine(quietConfig());
  engine.log().capture(true);
  int built = -1;
  for (int i = 0; i < 3; ++i)
    engine.scenes().addScene(i, "s" + std::to_string(i), [&built, i](Scene&) { built = i; });
  engine.start(0);
  engine.scenes().loadScene(1);
  engine.scenes().loadScene(2);
  engine.runFrame({}, kFrame);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(engine.scenes().loadCount(), 2);

  engine.scenes().loadScene(7);
  engine.runFrame({}, kFrame);
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 2);
  EXPECT_EQ(engine.log().warnings().size(), 1u);
}

// Acts once, in the step kind it is given, on the other objects of the scene.
enum class StepKind { Frame, Physics, AfterFrame };

class Walker : public Component {
 public:
  Walker(Trace& trace, std::string name, StepKind kind)
      : trace_(trace), name_(std::move(name)), kind_(kind) {}
  void onFrame() override { step(StepKind::Frame); }
  void onPhysicsStep() override { step(StepKind::Physics); }
  void onAfterFrame() override { step(StepKind::AfterFrame); }

  std::function<void()> action;  // run once, the first time this walker steps

 private:
  void step(StepKind k) {
    if (k != kind_) return;
    trace_.push_back(name_);
    if (action) std::exchange(action, nullptr)();
  }
  Trace& trace_;
  std::string name_;
  StepKind kind_;
};

struct StepKindCase {
  const char* name;
  StepKind kind;
};

class EngineStepListWalk : public ::testing::TestWithParam<StepKindCase> {};

TEST_P(EngineStepListWalk, SkipsObjectsDestroyedAndDefersObjectsMadeDuringTheWalk) {
  const StepKind kind = GetParam().kind;
  Trace trace;
  Engine engine(quietConfig());
  const ObjectTemplate made{"D", {}, [&](Scene& s) -> SceneObject& {
                              SceneObject& o = s.create("D");
                              o.addComponent<Walker>(trace, "D", kind);
                              return o;
                            }};
  Scene& scene = engine.scene();
  Walker& a = scene.create("A").addComponent<Walker>(trace, "A", kind);
  SceneObject& b = scene.create("B");
  b.addComponent<Walker>(trace, "B", kind);
  scene.create("C").addComponent<Walker>(trace, "C", kind);
  a.action = [&] {
    scene.destroy(b);
    // Destruction is visible at once, even though the object is freed later.
    EXPECT_TRUE(b.destroyed());
    scene.instantiate(made, {}, {});
    SceneObject& e = scene.create("E");
    e.addComponent<Walker>(trace, "E", kind);
  };
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"A", "C"}));
  EXPECT_EQ(scene.find("B"), nullptr);
  trace.clear();
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"A", "C", "D", "E"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineStepListWalk,
                         ::testing::Values(StepKindCase{"Frame", StepKind::Frame},
                                           StepKindCase{"Physics", StepKind::Physics},
                                           StepKindCase{"AfterFrame", StepKind::AfterFrame}),
                         CaseName());

// Destroys the other ball when its own ball touches something.
class DestroysOther : public Component {
 public:
  explicit DestroysOther(int& contacts) : contacts_(contacts) {}
  void onContact(const Contact&) override {
    ++contacts_;
    if (other && !other->destroyed()) object().scene().destroy(*other);
  }
  SceneObject* other = nullptr;

 private:
  int& contacts_;
};

class CountsContacts : public Component {
 public:
  explicit CountsContacts(int& n) : n_(n) {}
  void onContact(const Contact&) override { ++n_; }

 private:
  int& n_;
};

TEST(EngineContactDelivery, DropsEventsOfObjectsDestroyedDuringDelivery) {
  Engine engine(quietConfig());
  int firstContacts = 0, secondContacts = 0, boxContacts = 0;
  SceneObject& box = engine.scene().create("Box");
  engine.physics().addBox(box, {4.0f, 1.0f, 4.0f});
  box.addComponent<CountsContacts>(boxContacts);
  SceneObject& first = engine.scene().create("First");
  first.setPosition({-1.0f, 0.9f, 0.0f});
  engine.physics().addSphere(first, 0.5f);
  SceneObject& second = engine.scene().create("Second");
  second.setPosition({1.0f, 0.9f, 0.0f});
  engine.physics().addSphere(second, 0.5f);
  first.addComponent<DestroysOther>(firstContacts).other = &second;
  second.addComponent<DestroysOther>(secondContacts).other = &first;
  engine.runFrame({}, kOneStep);
  // Events go in sphere order: the first ball's contact destroys the second ball before its own
  // contact is delivered, to it or to the box.
  EXPECT_EQ(firstContacts, 1);
  EXPECT_EQ(secondContacts, 0);
  EXPECT_EQ(boxContacts, 1);
  EXPECT_EQ(engine.scene().find("Second"), nullptr);
  EXPECT_EQ(engine.physics().sphereCount(), 1u);
}

// Counts its destruction and keeps a routine waiting.
class Lifetime : public Component {
 public:
  Lifetime(int& gone, int& resumed) : gone_(gone), resumed_(resumed) {}
  ~Lifetime() override { ++gone_; }
  void onCreate() override { startRoutine(tick()); }

 private:
  Routine tick() {
    for (;;) {
      co_await waitSeconds(0.0f);
      ++resumed_;
    }
  }
  int& gone_;
  int& resumed_;
};

TEST(EngineDestroy, DestroyingAParentDestroysItsChildren) {
  Engine engine(quietConfig());
  Scene& scene = engine.scene();
  int gone = 0, resumed = 0;
  SceneObject& parent = scene.create("Parent");
  SceneObject& child = scene.create("Child", &parent);
  SceneObject& grandchild = scene.create("Grandchild", &child);
  SceneObject& sibling = scene.create("Sibling");
  for (SceneObject* o : {&parent, &child, &grandchild, &sibling})
    o->addComponent<Lifetime>(gone, resumed);
  engine.physics().addSphere(grandchild, 0.5f);
  engine.runFrame({}, kFrame);
  engine.runFrame({}, kFrame);
  ASSERT_GT(resumed, 0);
  resumed = 0;

  scene.destroy(parent);
  EXPECT_TRUE(parent.destroyed());
  EXPECT_TRUE(child.destroyed());
  EXPECT_TRUE(grandchild.destroyed());
  EXPECT_FALSE(sibling.destroyed());
  EXPECT_EQ(engine.routines().waitingCount(), 1u);  // only the sibling's routine goes on
  engine.runFrame({}, kFrame);
  EXPECT_EQ(gone, 3);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(scene.find("Child"), nullptr);
  EXPECT_EQ(scene.find("Grandchild"), nullptr);
  EXPECT_EQ(scene.objectCount(), 1u);
  EXPECT_EQ(engine.physics().sphereCount(), 0u);
}

TEST(EngineVisibility, HiddenObjectsTakeNoStepsUntilShown) {
  Trace trace;
  Engine engine(quietConfig());
  SceneObject& parent = engine.scene().create("Parent");
  SceneObject& child = engine.scene().create("Child", &parent);
  child.addComponent<Recorder>(trace, "C");
  parent.setActive(false);
  engine.runFrame({}, kOneStep);
  // Created, but neither started nor stepped while its parent is hidden.
  EXPECT_EQ(trace, Trace{"C:create"});
  parent.setActive(true);
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"C:create", "C:firstFrame", "C:physics", "C:frame", "C:afterFrame"}));
}

// Goes to sleep in its frame step, or wakes in its after-frame step, when told to.
class Sleeper : public Recorder {
 public:
  using Recorder::Recorder;
  void onFrame() override {
    add("frame");
    if (sleepInFrame) sleepFrameSteps();
  }
  void onAfterFrame() override {
    add("afterFrame");
    if (wakeAfterFrame) wakeFrameSteps();
  }
  void wake() { wakeFrameSteps(); }
  bool sleepInFrame = false;
  bool wakeAfterFrame = false;
};

TEST(EngineFrameSleep, ASleepingComponentMissesOnlyItsFrameStepsUntilWoken) {
  Trace trace;
  Engine engine(quietConfig());
  auto& s = engine.scene().create("S").addComponent<Sleeper>(trace, "S");
  engine.runFrame({}, kOneStep);
  s.sleepInFrame = true;
  engine.runFrame({}, kOneStep);
  s.sleepInFrame = false;
  trace.clear();
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"S:physics", "S:afterFrame"}));

  s.wake();
  s.wake();  // waking an awake component changes nothing
  trace.clear();
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"S:physics", "S:frame", "S:afterFrame"}));

  // Put to sleep and woken within one frame, it keeps its one place in the walk.
  s.sleepInFrame = s.wakeAfterFrame = true;
  engine.runFrame({}, kOneStep);
  s.sleepInFrame = s.wakeAfterFrame = false;
  trace.clear();
  engine.runFrame({}, kOneStep);
  EXPECT_EQ(trace, (Trace{"S:physics", "S:frame", "S:afterFrame"}));
}

// ---- Frame passes ----

// Writes "name:pass" into the trace of the world that runs it, and destroys an object if told to.
class RecordingPass : public FramePass {
 public:
  void run(Scene&) override {
    if (trace) trace->push_back(name + ":pass");
    if (destroy) {
      destroy->scene().destroy(*destroy);
      // Gone only once the frame's steps are over: it is still here while passes run.
      EXPECT_TRUE(destroy->destroyed());
      destroy = nullptr;
    }
  }
  Trace* trace = nullptr;
  std::string name;
  SceneObject* destroy = nullptr;
};
class FirstPass : public RecordingPass {};
class SecondPass : public RecordingPass {};

TEST(EngineFramePass, RunsOncePerFrameAfterEveryFrameStepInTheOrderMade) {
  Trace trace;
  Engine engine(quietConfig());
  Scene& scene = engine.scene();
  scene.create("Early").addComponent<Recorder>(trace, "E");
  SecondPass& second = scene.framePass<SecondPass>();
  FirstPass& first = scene.framePass<FirstPass>();
  EXPECT_EQ(&scene.framePass<SecondPass>(), &second);  // one of each class
  second.trace = first.trace = &trace;
  second.name = "second";
  first.name = "first";
  scene.create("Late").addComponent<Recorder>(trace, "L");
  engine.runFrame({}, 0.0);
  trace.clear();
  engine.runFrame({}, 2 * kOneStep);
  EXPECT_EQ(trace, (Trace{"E:physics", "L:physics", "E:physics", "L:physics", "E:frame", "L:frame",
                          "second:pass", "first:pass", "E:afterFrame", "L:afterFrame"}));
}

TEST(EngineFramePass, OutlivesALoadAndDefersWhatItDestroys) {
  Trace trace;
  Engine engine(quietConfig());
  engine.scenes().addScene(1, "one", [](Scene&) {});
  engine.start(1);
  Scene& scene = engine.scene();
  auto& pass = scene.framePass<FirstPass>();
  pass.trace = &trace;
  pass.name = "P";
  engine.scenes().loadScene(1);
  engine.runFrame({}, kFrame);
  EXPECT_EQ(&scene.framePass<FirstPass>(), &pass);
  SceneObject& doomed = scene.create("Doomed");
  doomed.addComponent<Recorder>(trace, "D");
  engine.runFrame({}, 0.0);
  pass.destroy = &doomed;
  trace.clear();
  engine.runFrame({}, 0.0);
  EXPECT_EQ(trace, (Trace{"D:frame", "P:pass", "D:gone"}));
  EXPECT_EQ(scene.find("Doomed"), nullptr);
}

// ---- The count of changes ----

TEST(EngineSceneRevision, CountsObjectsShownHiddenAndDestroyedButNotRepeats) {
  Engine engine(quietConfig());
  Scene& scene = engine.scene();
  SceneObject& o = scene.create("O");
  uint64_t r = scene.revision();
  o.setActive(true);  // already shown: nothing changed
  EXPECT_EQ(scene.revision(), r);
  o.setActive(false);
  EXPECT_GT(scene.revision(), r);
  r = scene.revision();
  o.setActive(false);
  EXPECT_EQ(scene.revision(), r);
  o.setPosition({1.0f, 2.0f, 3.0f});
  o.setLocalScale({2.0f, 2.0f, 2.0f});
  EXPECT_EQ(scene.revision(), r);  // moving and scaling keep what a pointer says
  scene.destroy(o);
  EXPECT_GT(scene.revision(), r);  // before it is freed: from now on it takes no steps
}

TEST(EngineDirectScale, AWriteThereIsSetLocalScaleUnlessThePhysicsMustHear) {
  Engine engine(quietConfig());
  Scene& scene = engine.scene();
  SceneObject& plain = scene.create("Plain");
  Vec3* at = plain.directLocalScale();
  ASSERT_NE(at, nullptr);
  *at = {3.0f, 2.0f, 1.0f};
  EXPECT_EQ(plain.localScale(), (Vec3{3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(plain.lossyScale(), (Vec3{3.0f, 2.0f, 1.0f}));

  SceneObject& ball = scene.create("Ball");
  engine.physics().addSphere(ball, 0.5f);
  EXPECT_EQ(ball.directLocalScale(), nullptr);  // its sphere's world radius follows the scale
  SceneObject& holder = scene.create("Holder");
  SceneObject& box = scene.create("Box", &holder);
  engine.physics().addBox(box, Vec3::one());
  EXPECT_EQ(holder.directLocalScale(), nullptr);  // a box moves with it
  EXPECT_EQ(box.directLocalScale(), nullptr);
}

}  // namespace
}  // namespace crowdhop::engine
