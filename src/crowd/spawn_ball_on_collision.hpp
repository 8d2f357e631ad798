// SpawnBallOnCollision: the gate of a platform. A front ball landing on it multiplies the crowd,
// removes balls from its tail one by one with splats, or only plays a sound; on the finish
// platform it counts every landing crowd ball into the score and shows a counter.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/routine.hpp"
#include "engine/templates.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class SpawnBallOnCollision : public engine::Component {
 public:
  static inline SpawnBallOnCollision* instance = nullptr;
  static inline bool decreaseInProgress = false;

  engine::TextLabel* multiplierText = nullptr;
  int32_t multiplier = 1;
  bool multiplierOn = false;
  int32_t minMultiplier = 0;
  int32_t maxMultiplier = 0;
  const engine::FontAsset* outlineGreenText = nullptr;
  bool substractOn = false;
  int32_t minSubstract = 0;
  int32_t maxSubstract = 0;
  const engine::FontAsset* outlineRedText = nullptr;
  bool fixedMultiplierOrSubstract = false;
  bool dualPlatform = false;
  engine::SceneObject* pairedPlatform = nullptr;
  int32_t platformNumber = 0;
  const engine::ObjectTemplate* ballPrefab = nullptr;
  const engine::ObjectTemplate* splatParticlePrefab = nullptr;
  engine::SceneObject* uiCount = nullptr;
  engine::TextLabel* uiCountText = nullptr;
  int32_t currentSceneIndex = 0;
  std::vector<const engine::AudioClip*> audioClips;  // 0 neutral and finish, 1 multiply, 2 subtract
  engine::SoundEmitter* audioSource = nullptr;
  bool audioPlay = false;
  float audioClipsVolume = 1.0f;
  const engine::ObjectTemplate* splatPrefab = nullptr;

  static void constructClass();

  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const engine::Contact& contact) override;

 private:
  engine::Routine delayDecrease(engine::Contact contact);
  // The multiplying rule: the crowd grows to its size times `multiplier`, new balls at its tail.
  void multiply();
  void playClip(size_t index);
};

}  // namespace crowdhop
