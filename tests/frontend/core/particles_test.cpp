// Particle looks: each effect's pieces are a function of its seed and its age.
#include "frontend/core/particles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace crowdhop::frontend {
namespace {

// Emits effects straight into two instance lists and compares the results, with no drawing
// involved. The same look, seed and age must give equal pieces, while another seed must change at
// least one size. Looks also differ in their target: gate and splat fill only the world list,
// confetti only the screen list, and an unrecognised look adds nothing.
TEST(Particles, EachLookIsAFunctionOfSeedAndTime) {
  engine::ParticleEffect fx;
  fx.duration = 0.6f;
  auto emit = [&](const char* look, std::uint32_t seed, std::vector<ParticleInstance>& world,
                  std::vector<ParticleInstance>& screen) {
    fx.look = look;
    EffectDraw d{&fx, {0, 0.6f, 10}, {1, 1, 1, 1}, seed};
    world.clear();
    screen.clear();
    emitParticles(d, 540, 960, world, screen);
  };
  std::vector<ParticleInstance> w1, s1, w2, s2;
  for (const char* look : {"gate", "splat"}) {
    emit(look, 1, w1, s1);
    emit(look, 1, w2, s2);
    ASSERT_FALSE(w1.empty()) << look;
    EXPECT_TRUE(s1.empty()) << look;
    ASSERT_EQ(w1.size(), w2.size());
    for (size_t i = 0; i < w1.size(); ++i) {
      EXPECT_EQ(w1[i].x, w2[i].x) << look;
      EXPECT_EQ(w1[i].size, w2[i].size) << look;
    }
    emit(look, 2, w2, s2);
    bool differs = false;
    for (size_t i = 0; i < w1.size(); ++i) differs |= w1[i].size != w2[i].size;
    EXPECT_TRUE(differs) << look;
  }
  fx.look = "confetti";
  fx.duration = 3.0f;
  // The draw holds the address of fx, so the later switch to an unknown look reaches it too.
  EffectDraw c{&fx, {}, {1, 1, 1, 1}, 5};
  w1.clear();
  s1.clear();
  emitParticles(c, 540, 960, w1, s1);
  EXPECT_TRUE(w1.empty());
  EXPECT_FALSE(s1.empty());  // some pieces are already falling at the start
  for (const ParticleInstance& p : s1) {
    // The screen is 540 wide, so pieces may stray 60 past either edge.
    EXPECT_GE(p.x, -60.0f);
    EXPECT_LE(p.x, 600.0f);
  }
  fx.look = "unknown";
  s1.clear();
  emitParticles(c, 540, 960, w1, s1);
  EXPECT_TRUE(s1.empty());
}

}  // namespace
}  // namespace crowdhop::frontend
