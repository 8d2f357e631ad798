// The looks of the particle effects, as plain instances for the renderer: "gate" (a ring of
// sparkles rising over a platform), "splat" (droplets of the crowd's colour bursting where a ball
// was removed), "confetti" (pieces falling over the whole screen). Each particle's path is a
// function of the effect's seed and its elapsed time, so nothing is simulated frame by frame.
#pragma once

#include <vector>

#include "frontend/core/frame_builder.hpp"

namespace crowdhop::frontend {

enum class ParticleShape : int { Droplet = 0, Sparkle = 1, Confetti = 2 };

struct ParticleInstance {
  float x, y, z;   // world units, or pixels for screen particles
  float size;      // half-height of the quad
  float aspect;    // half-width / half-height
  float rotation;  // radians, in the screen plane
  float shape;     // ParticleShape
  Rgba8 color;
};

// Appends the particles of one effect at its elapsed time; world particles billboard in the
// scene, screen particles are in pixels of a screen of this size.
void emitParticles(const EffectDraw& effect, int screenW, int screenH,
                   std::vector<ParticleInstance>& world, std::vector<ParticleInstance>& screen);

}  // namespace crowdhop::frontend
