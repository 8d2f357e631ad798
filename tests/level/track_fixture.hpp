// A small stand-in for the game scene for track generator tests: the game's own platform and
// finish templates with configurable gate values, a scene with the start platform, the leader
// and the generator, and a random source whose integer draws can be scripted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "common/helpers.hpp"
#include "common/lists.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "engine/visuals.hpp"
#include "flow/keep_variables.hpp"
#include "level/platform_generator.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/templates.hpp"
#include "support/game_config.hpp"

namespace crowdhop::level_test {

using engine::SceneObject;
using engine::Vec3;

constexpr int kTrackScene = 1;
constexpr float kStartZ = scenes::kStartPlatformZ;

// The gate values a template hands to every platform.
struct GateValues {
  int32_t multiplier = 1;
  bool multiplierOn = false;
  bool substractOn = false;
  int32_t minMultiplier = 0;
  int32_t maxMultiplier = 0;
  int32_t minSubstract = -2;  // subtractions of 2 to 5 balls
  int32_t maxSubstract = -6;
  bool fixedMultiplierOrSubstract = false;
  int32_t platformNumber = 0;
};

// Integer draws come from a queue when one is given; draws with one possible value answer at
// once without using the queue (the engine's generator uses no bits for them either). Float draws
// come from their own queue, then from a seeded generator. Every integer draw's bounds are kept.
class ScriptedRandom final : public engine::Random {
 public:
  explicit ScriptedRandom(std::vector<int32_t> ints, bool pcgWhenEmpty = false, uint64_t seed = 1)
      : ints_(ints.begin(), ints.end()), pcgWhenEmpty_(pcgWhenEmpty), pcg_(seed) {}

  void queueFloats(std::vector<float> f) { floats_.insert(floats_.end(), f.begin(), f.end()); }

  int32_t range(int32_t first, int32_t second) override {
    calls_.emplace_back(first, second);
    const int64_t span = int64_t{second} - int64_t{first};
    if (span >= -1 && span <= 1) return first;
    if (ints_.empty()) {
      if (pcgWhenEmpty_) return pcg_.range(first, second);
      ADD_FAILURE() << "unscripted draw from " << first << " towards " << second;
      return first;
    }
    const int32_t v = ints_.front();
    ints_.pop_front();
    const bool inside = span > 0 ? (v >= first && v < second) : (v <= first && v > second);
    if (!inside)
      ADD_FAILURE() << "scripted " << v << " is not a draw from " << first << " towards " << second;
    return v;
  }
  float range(float a, float b) override {
    if (floats_.empty()) return pcg_.range(a, b);
    const float v = floats_.front();
    floats_.pop_front();
    return v;
  }
  void seed(uint64_t s) override { pcg_.seed(s); }

  size_t intsLeft() const { return ints_.size(); }
  const std::vector<std::pair<int32_t, int32_t>>& calls() const { return calls_; }

 private:
  std::deque<int32_t> ints_;
  std::deque<float> floats_;
  bool pcgWhenEmpty_;
  engine::Pcg32 pcg_;
  std::vector<std::pair<int32_t, int32_t>> calls_;
};

// The designer values that give the game's templates these gate values.
inline scenes::DesignerValues designerValuesOf(const GateValues& v) {
  scenes::DesignerValues d;
  d.multiplier = v.multiplier;
  d.multiplierOn = v.multiplierOn;
  d.substractOn = v.substractOn;
  d.minMultiplier = v.minMultiplier;
  d.maxMultiplier = v.maxMultiplier;
  d.minSubstract = v.minSubstract;
  d.maxSubstract = v.maxSubstract;
  d.fixedMultiplierOrSubstract = v.fixedMultiplierOrSubstract;
  return d;
}

// A fresh engine with a track scene at build index 1. Each generate() loads that scene, which
// runs the creation steps only: the track stands as GenerateLevel left it, and no other
// component's first-frame or frame step has touched it.
class TrackFixture {
 public:
  explicit TrackFixture(GateValues values = {}, uint64_t seed = 1)
      : values_(values), designer_(designerValuesOf(values)) {
    scenes::buildTemplates(assets_, designer_);
    // The game's templates, with the platform number a template hands on set as well.
    platform_.name = assets_.platform.name;
    platform_.build = [this](engine::Scene& scene) -> SceneObject& {
      return withPlatformNumber(assets_.platform.build(scene));
    };
    finish_.name = assets_.finish.name;
    finish_.build = [this](engine::Scene& scene) -> SceneObject& {
      return withPlatformNumber(assets_.finish.build(scene));
    };

    engine::EngineConfig cfg = testing::gameConfig();
    cfg.seed = seed;
    engine_ = std::make_unique<engine::Engine>(std::move(cfg));
    engine_->log().capture(true);
    engine_->scenes().addScene(kTrackScene, "Track",
                               [this](engine::Scene& scene) { buildScene(scene); });
  }
  TrackFixture(const TrackFixture&) = delete;
  TrackFixture& operator=(const TrackFixture&) = delete;

  engine::Engine& engine() { return *engine_; }
  const engine::ObjectTemplate& platformTemplate() const { return platform_; }

  ScriptedRandom& script(std::vector<int32_t> ints, bool pcgWhenEmpty = false) {
    auto r = std::make_unique<ScriptedRandom>(std::move(ints), pcgWhenEmpty);
    ScriptedRandom& ref = *r;
    engine_->setRandom(std::move(r));
    return ref;
  }

  // Loads the track scene at `level`; its creation steps build the track.
  PlatformGenerator& generate(int32_t level) {
    KeepVariables::level = level;
    engine_->scenes().loadScene(kTrackScene);
    engine_->scenes().applyPendingLoad();
    return *generator_;
  }

  PlatformGenerator& generator() { return *generator_; }
  SceneObject& start() { return *start_; }
  std::vector<SceneObject*>& track() { return *BounceMovement::platformStaticList; }
  SpawnBallOnCollision& gate(size_t entry) {
    return *track().at(entry)->getComponent<SpawnBallOnCollision>();
  }
  std::vector<SceneObject*>& created() { return *KeepVariables::savedPlatformGameObjectList; }
  const std::vector<std::string>& logLines() const { return engine_->log().lines(); }

 private:
  SceneObject& withPlatformNumber(SceneObject& root) const {
    root.getComponent<SpawnBallOnCollision>()->platformNumber = values_.platformNumber;
    return root;
  }

  void buildScene(engine::Scene& scene) {
    start_ = &scene.instantiate(platform_, {0.0f, 0.0f, kStartZ}, platform_.rotation);
    start_->setName("StartPlatform");
    SceneObject& leader = scene.create("Player");
    leader.setPosition({0.0f, 1.0f, kStartZ});
    // What the leader's creation step does before the generator's: its own list, holding only
    // the start platform, becomes the track list.
    auto list = newList<SceneObject*>();
    list->push_back(start_);
    BounceMovement::platformStaticList = list;
    auto& gen = scene.create("PlatformGenerator").addComponent<PlatformGenerator>();
    gen.platformPrefab = &platform_;
    gen.finishPlatformPrefab = &finish_;
    generator_ = &gen;
  }

  GateValues values_;
  scenes::DesignerValues designer_;
  scenes::GameAssets assets_;
  engine::ObjectTemplate platform_;
  engine::ObjectTemplate finish_;
  std::unique_ptr<engine::Engine> engine_;
  SceneObject* start_ = nullptr;
  PlatformGenerator* generator_ = nullptr;
};

}  // namespace crowdhop::level_test
