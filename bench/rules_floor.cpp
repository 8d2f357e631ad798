// The crowd's rules on flat arrays: the least a game step adds to the bare physics step.
#include "rules_floor.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "scenes/designer_values.hpp"

namespace crowdhop::bench {
namespace {

using engine::Vec3;

constexpr float kDt = engine::Time::kFixedDeltaTime;
// Squared so that chain can compare squared distances and skip the root.
constexpr float kArrivedSqr = 1e-5f * 1e-5f;
constexpr size_t kLandEvery = 30;  // a hop takes 30 steps

// While collideBounce is nonzero the follower heads for savePosCollide, otherwise for savePos.
struct Trail {
  Vec3 savePos, savePosCollide;
  uint32_t collideBounce;
};

struct Crowd {
  std::vector<Trail> trails;
  std::vector<uint32_t> tags;
  std::vector<Vec3> positions;
};

// Never finishes by itself. It holds a reference and an index across each wait, so the crowd must
// stay at its address and keep its size.
engine::Routine sample(Crowd& crowd, size_t i) {
  for (;;) {
    co_await engine::waitSeconds(0.07f);
    crowd.trails[i].savePos = crowd.positions[i];
  }
}

// Clears the marker even if chain already did. The 0.15 s wait is far shorter than the 30 steps
// between two landings of one ball, so it cannot wipe the next landing's marker.
engine::Routine clearMarker(Crowd& crowd, size_t i) {
  co_await engine::waitSeconds(0.15f);
  crowd.trails[i].collideBounce = 0;
}

class Owner : public engine::Component {
 public:
  using Component::startRoutine;
};

// Ball 0 has nobody ahead, so it is neither moved nor tagged.
void chain(Crowd& crowd, float step, uint32_t followTag) {
  Trail* trails = crowd.trails.data();
  uint32_t* tags = crowd.tags.data();
  Vec3* positions = crowd.positions.data();
  for (size_t i = 1; i < crowd.positions.size(); ++i) {
    // Tags start at 0 and step passes 1, so only the first pass writes; later ones just read.
    if (tags[i] != followTag) tags[i] = followTag;
    Trail& ahead = trails[i - 1];
    const bool bounce = ahead.collideBounce != 0;
    const Vec3 target = bounce ? ahead.savePosCollide : ahead.savePos;
    const Vec3 p = moveTowards(positions[i], target, step);
    positions[i] = p;
    if (bounce && engine::sqrMagnitude(p - target) < kArrivedSqr) ahead.collideBounce = 0;
  }
}

engine::EngineConfig quiet() {
  engine::EngineConfig cfg;
  cfg.quietLog = true;
  return cfg;
}

}  // namespace

struct RulesFloor::State {
  Crowd crowd;
  // Declared after crowd and so destroyed before it, as the routines refer to the arrays.
  engine::Engine engine{quiet()};
  Owner* owner = nullptr;
  size_t landing = 0;
  float step = scenes::DesignerValues{}.followSpeed;
};

RulesFloor::RulesFloor(size_t balls) : state_(std::make_unique<State>()) {
  Crowd& crowd = state_->crowd;
  crowd.trails.resize(balls);
  crowd.tags.assign(balls, 0);
  crowd.positions.resize(balls);
  for (size_t i = 0; i < balls; ++i) {
    // x runs from 0 to 3.00 and wraps at ball 301, while z grows by 0.01 a ball.
    const Vec3 at{static_cast<float>(i % 301) / 100.0f, 1.0f, static_cast<float>(i) * 0.01f};
    crowd.positions[i] = at;
    crowd.trails[i] = {at + Vec3{0.0f, 0.0f, 0.5f}, at, 0};
  }
  engine::Engine& engine = state_->engine;
  engine.scenes().addScene(1, "floor", [](engine::Scene&) {});
  engine.start(1);
  engine.time().setTimeScale(1.0f);
  state_->owner = &engine.scene().create("Crowd").addComponent<Owner>();
  // The crowd is made a quarter at a time in four steps, as gates make it, so that every step
  // resumes about the same number of balls, side by side.
  for (size_t part = 0; part < 4; ++part) {
    // Multiplying before dividing leaves no gap or overlap: 10 balls split as 0-1, 2-4, 5-6, 7-9.
    for (size_t i = part * balls / 4; i < (part + 1) * balls / 4; ++i)
      state_->owner->startRoutine(sample(crowd, i));
    engine.runFrame({}, static_cast<double>(kDt));
  }
  for (int i = 0; i < 10; ++i) engine.runFrame({}, static_cast<double>(kDt));
}

// Defined here, where State is complete, as unique_ptr needs to delete it.
RulesFloor::~RulesFloor() = default;

RulesFloor::Clock::duration RulesFloor::step(Clock::duration& chainPart) {
  State& s = *state_;
  Crowd& crowd = s.crowd;
  const size_t balls = crowd.positions.size();
  const Clock::time_point t0 = Clock::now();
  chain(crowd, s.step, 1);
  const Clock::time_point t1 = Clock::now();
  // With landing at 0, balls 0, 30, 60 land; the next step takes 1, 31, 61.
  for (size_t i = s.landing; i < balls; i += kLandEvery) {
    crowd.trails[i].savePosCollide = crowd.positions[i];
    crowd.trails[i].collideBounce = 1;
    s.owner->startRoutine(clearMarker(crowd, i));
  }
  s.landing = (s.landing + 1) % kLandEvery;
  s.engine.runFrame({}, static_cast<double>(kDt));
  const Clock::time_point t2 = Clock::now();
  chainPart = t1 - t0;
  return t2 - t0;
}

size_t RulesFloor::waiting() const {
  return state_->engine.routines().waitingCount();
}

}  // namespace crowdhop::bench
