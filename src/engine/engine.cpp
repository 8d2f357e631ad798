// The frame loop.
#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/text_limit.hpp"
#include "engine/visuals.hpp"

namespace crowdhop::engine {

Engine::Engine(EngineConfig config) : dataDir_(std::move(config.dataDir)) {
  if (config.quietLog) {
    log_.setLineSink(nullptr);
    log_.setWarnSink(nullptr);
  }
  routines_ = std::make_unique<RoutineScheduler>(time_);
  if (!dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec)
      log_.warn("cannot create the data folder " + pathForMessage(dataDir_) + ": " + ec.message());
  }
  settings_ = std::make_unique<Settings>(
      dataDir_.empty() ? std::string()
                       : (std::filesystem::path(dataDir_) / "settings.txt").string(),
      log_);
  // A second copy of the game on the same folder says so once, now, and writes nothing there:
  // neither progress nor analytics events, which stay in memory.
  settings_->reportLockedOut();
  random_ = std::make_unique<Pcg32>(config.seed);
  if (config.analytics)
    analytics_ = std::move(config.analytics);
  else if (!dataDir_.empty() && !settings_->lockedOut())
    analytics_ = std::make_unique<JsonLinesAnalytics>(
        (std::filesystem::path(dataDir_) / "analytics.jsonl").string(), log_);
  else
    analytics_ = std::make_unique<RecordingAnalytics>();
  scene_ = std::make_unique<Scene>(*this);
  scenes_ = std::make_unique<SceneManager>(*scene_);
  for (auto construct : config.classConstructors) construct();
}

Engine::~Engine() {
  scenes_.reset();
  scene_.reset();  // components go before the services they use
}

int Engine::addFrameStepsWatcher(std::function<void()> f) {
  frameWatchers_.emplace_back(nextWatcher_, std::move(f));
  return nextWatcher_++;
}

void Engine::removeFrameStepsWatcher(int handle) {
  std::erase_if(frameWatchers_, [handle](const auto& w) { return w.first == handle; });
}

void Engine::start(int buildIndex) {
  scenes_->loadScene(buildIndex);
  awaitsFirstFrame_ = scenes_->applyPendingLoad();
}

float Engine::runFrame(const InputFrame& input, double realSeconds) {
  const double dt = Time::kFixedDeltaTime;
  if (paused_) {
    // Nothing happens in a paused frame, and the input of it is not seen later either.
    InputFrame idle;
    idle.screenWidth = input.screenWidth;
    idle.screenHeight = input.screenHeight;
    input_.setFrame(std::move(idle));
    time_.unscaledDeltaTime_ = 0.0f;
    time_.deltaTime_ = 0.0f;
    return static_cast<float>(std::clamp(time_.accumulator_ / dt, 0.0, 1.0));
  }
  if (!(realSeconds >= 0.0) || !std::isfinite(realSeconds)) realSeconds = 0.0;
  if (inputListener_) inputListener_(input, realSeconds);
  input_.setFrame(input);
  ++time_.frameCount_;

  // 1-2. Time and the fixed physics steps.
  double delta = realSeconds * static_cast<double>(time_.timeScale_);
  time_.unscaledDeltaTime_ = static_cast<float>(realSeconds);
  time_.unscaledTime_ += realSeconds;
  const double before = time_.accumulator_;
  time_.accumulator_ += delta;
  // Counted in double: a long frame or a large scale must not overflow the integer.
  const double whole = std::floor(time_.accumulator_ / dt + 1e-9);
  int steps = 0;
  if (!(whole <= Time::kMaxStepsPerFrame)) {
    // A long frame drops the game time it cannot simulate instead of spiralling; the part of a
    // step left over is kept.
    const double rest =
        std::isfinite(whole) ? std::clamp(time_.accumulator_ - whole * dt, 0.0, dt) : 0.0;
    time_.accumulator_ = Time::kMaxStepsPerFrame * dt + rest;
    delta = time_.accumulator_ - before;
    steps = Time::kMaxStepsPerFrame;
  } else {
    steps = static_cast<int>(whole);
  }
  time_.deltaTime_ = static_cast<float>(delta);
  time_.time_ += delta;
  for (int i = 0; i < steps; ++i) {
    time_.accumulator_ -= dt;
    physicsStep();
  }
  if (time_.accumulator_ < 0.0) time_.accumulator_ = 0.0;

  // 3. Frame steps.
  scene_->runPendingCreation();
  scene_->runPendingFirstFrames();
  awaitsFirstFrame_ = false;
  for (Vec2 click : input_.clicks()) {
    const ScreenElement* taken =
        ui_.click(*scene_, click, input_.screenWidth(), input_.screenHeight());
    if (taken && taken->keepsPress) input_.withholdPress(click);
  }
  scene_->runFrameSteps();
  scene_->collectGarbage();
  if (frameListener_) frameListener_();
  for (const auto& [handle, watch] : frameWatchers_) watch();

  // 4. Routines.
  routines_->resumeDue();
  scene_->runPendingCreation();
  scene_->collectGarbage();

  // 5. After-frame steps.
  scene_->runAfterFrameSteps();
  scene_->collectGarbage();

  // 6. A requested load.
  if (scenes_->applyPendingLoad()) awaitsFirstFrame_ = true;

  return static_cast<float>(std::clamp(time_.accumulator_ / dt, 0.0, 1.0));
}

void Engine::physicsStep() {
  if (physicsListener_) physicsListener_();
  time_.inPhysicsStep_ = true;
  scene_->runPendingCreation();
  scene_->runPendingFirstFrames();
  scene_->runPhysicsSteps();
  scene_->collectGarbage();
  physics_.step(Time::kFixedDeltaTime);
  deliverEvents();
  scene_->runPendingCreation();
  scene_->collectGarbage();
  time_.inPhysicsStep_ = false;
}

void Engine::deliverEvents() {
  // Handlers may create and destroy objects: destruction waits until delivery is over, and
  // events of objects destroyed meanwhile are dropped. Nothing a handler may call touches the
  // event list, so it is walked in place; each event is copied before its handlers run.
  for (size_t k = 0; k < physics_.events().size(); ++k) {
    physics_.prefetchForDelivery(k);
    const Physics::Event e = physics_.events()[k];
    // A handler may have taken a collider away meanwhile: its events are dropped.
    if (!physics_.sphereLive(e.sphere)) continue;
    Collider* b = physics_.collider(e.other);
    if (!b) continue;
    SceneObject* oa = e.sphereObject;
    SceneObject* ob = b->object;
    auto tell = [&](SceneObject* self, SceneObject* other, const Collider& otherCollider,
                    Vec3 normal) {
      const uint8_t wanted = e.trigger ? kStepTrigger : kStepContact;
      for (Component* c = self->firstComponent(); c; c = SceneObject::nextComponent(*c)) {
        if (self->destroyed() || other->destroyed()) return;
        if (c->destroyed() || !(c->steps() & wanted)) continue;  // nothing to tell it
        if (e.trigger) {
          c->onTriggerEnter(otherCollider);
        } else {
          Contact contact{other, other->tag(), other->position(), e.point, normal};
          c->onContact(contact);
        }
      }
    };
    // Only a trigger entry names the other collider: a contact needs no look at the sphere's.
    const Collider* a = e.trigger ? physics_.collider(e.sphere) : b;
    tell(oa, ob, *b, e.normal);
    tell(ob, oa, *a, -e.normal);
  }
}

}  // namespace crowdhop::engine
