// Particle paths of the effect looks.
#include "frontend/core/particles.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace crowdhop::frontend {
namespace {

// Computes the particles of an effect afresh from its seed and elapsed time, with no state kept
// between frames. A hash of seed, particle index and channel gives each particle its fixed random
// traits, so the same particle follows one smooth path from frame to frame. The effect's look
// picks the routine: gate and splat append particles in world space, confetti in screen pixels.
// Within a routine, giving two traits the same index and channel would tie them together.
constexpr float kTwoPi = 6.2831853f;

// A well-mixed hash of the effect seed, particle index and channel, as a float in [0, 1).
float rnd(std::uint32_t seed, std::uint32_t index, std::uint32_t channel) {
  // Unsigned arithmetic wraps by definition, so the mixing gives the same result on every
  // platform.
  std::uint32_t h = seed ^ (index * 0x9E3779B9u) ^ (channel * 0x85EBCA6Bu);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

engine::Color mix(const engine::Color& a, const engine::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

engine::Color withAlpha(engine::Color c, float a) {
  c.a = std::clamp(a, 0.0f, 1.0f);
  return c;
}

void gate(const EffectDraw& e, float t, float duration, std::vector<ParticleInstance>& out) {
  const float u = std::clamp(t / duration, 0.0f, 1.0f);
  // Fast at first, then slowing: halfway through the effect, ease is already 0.75.
  const float ease = 1.0f - (1.0f - u) * (1.0f - u);
  const engine::Color white{1, 1, 1, 1};
  const engine::Color warm{1.0f, 0.95f, 0.6f, 1};
  constexpr int kRing = 22;
  for (int i = 0; i < kRing; ++i) {
    const auto idx = static_cast<std::uint32_t>(i);
    // Each sparkle has its own slot of the circle and is shifted by less than 0.6 of a slot, so
    // the ring looks uneven without leaving big gaps or changing order.
    const float a = kTwoPi * (static_cast<float>(i) + rnd(e.seed, idx, 0) * 0.6f) / kRing;
    // Grows from 0.5 to between 2.1 and 2.6 world units.
    const float radius = 0.5f + ease * (1.6f + 0.5f * rnd(e.seed, idx, 1));
    const float rise = ease * (0.6f + 1.4f * rnd(e.seed, idx, 2));
    // Stays bright for longer than a linear fade: 0.75 at the halfway point.
    const float fade = 1.0f - u * u;
    const engine::Color c = mix(mix(white, warm, 0.4f + 0.6f * rnd(e.seed, idx, 3)), e.tint, 0.45f);
    out.push_back({e.position.x + std::cos(a) * radius, e.position.y + 0.15f + rise,
                   e.position.z + std::sin(a) * radius,
                   (0.10f + 0.10f * rnd(e.seed, idx, 4)) * (1.0f - 0.6f * u), 1.0f, a + u * 3.0f,
                   static_cast<float>(ParticleShape::Sparkle), toRgba8(withAlpha(c, fade))});
  }
  // A few big soft glints rising from the centre.
  for (int i = 0; i < 4; ++i) {
    // Starts at 100, clear of the ring's 0 to 21, so the glints do not repeat the ring's random
    // values.
    const auto idx = static_cast<std::uint32_t>(100 + i);
    const float a = kTwoPi * rnd(e.seed, idx, 0);
    const float r = 0.3f + 1.2f * rnd(e.seed, idx, 1) * ease;
    out.push_back({e.position.x + std::cos(a) * r, e.position.y + 0.3f + ease * 2.0f,
                   e.position.z + std::sin(a) * r, 0.28f * (1.0f - u), 1.0f, u * 2.0f,
                   static_cast<float>(ParticleShape::Sparkle),
                   toRgba8(withAlpha(white, (1.0f - u) * 0.9f))});
  }
}

void splat(const EffectDraw& e, float t, float duration, std::vector<ParticleInstance>& out) {
  // `u` drives only fading and shrinking; the flight below uses `t` in seconds, so a longer
  // duration does not slow the drops.
  const float u = std::clamp(t / duration, 0.0f, 1.0f);
  constexpr float kGravity = 22.0f;
  constexpr int kDrops = 16;
  const engine::Color base = e.effect->color;
  for (int i = 0; i < kDrops; ++i) {
    const auto idx = static_cast<std::uint32_t>(i);
    const float a = kTwoPi * rnd(e.seed, idx, 0);
    const float speed = 2.0f + 4.0f * rnd(e.seed, idx, 1);
    const float up = 3.0f + 5.0f * rnd(e.seed, idx, 2);
    // Plain ballistic height: with up = 5, t = 0.5 gives 2.5 - 2.75 = -0.25, while t = 0.6 gives
    // -0.96, which is then held at -0.55. Sideways motion goes on after that, so a landed drop
    // slides outward.
    const float y = up * t - 0.5f * kGravity * t * t;
    // Droplets stop at the surface they burst from (0.6 below the splat).
    const float yClamped = std::max(y, -0.55f);
    const float shade = 0.8f + 0.35f * rnd(e.seed, idx, 3);
    // The shade can reach 1.15, so each channel is capped at 1.
    engine::Color c{std::min(1.0f, base.r * shade), std::min(1.0f, base.g * shade),
                    std::min(1.0f, base.b * shade), 1.0f - u * u};
    out.push_back({e.position.x + std::cos(a) * speed * t, e.position.y + yClamped,
                   e.position.z + std::sin(a) * speed * t,
                   (0.12f + 0.14f * rnd(e.seed, idx, 4)) * (1.0f - 0.6f * u), 1.0f, 0.0f,
                   static_cast<float>(ParticleShape::Droplet), toRgba8(c)});
  }
}

void confetti(const EffectDraw& e, float t, float duration, int w, int h,
              std::vector<ParticleInstance>& out) {
  static const engine::Color kColors[] = {{1.0f, 0.35f, 0.45f, 1},  {1.0f, 0.80f, 0.20f, 1},
                                          {0.30f, 0.85f, 0.45f, 1}, {0.25f, 0.60f, 1.00f, 1},
                                          {0.75f, 0.45f, 1.0f, 1},  {1.0f, 0.55f, 0.15f, 1},
                                          {0.3f, 0.9f, 0.95f, 1}};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Piece size and sway follow the width of a 9:16 area that fits the height, so a wide screen
  // does not inflate them: 1920 x 1080 gives 607.5.
  const float unit = std::min(fw, fh * 0.5625f);
  constexpr int kPieces = 140;
  // Full until the last 0.6 seconds, then falls to zero at the end for all pieces together.
  const float fadeOut = std::clamp((duration - t) / 0.6f, 0.0f, 1.0f);
  for (int i = 0; i < kPieces; ++i) {
    const auto idx = static_cast<std::uint32_t>(i);
    // Pieces start staggered over the first part of the effect; the first few are already on
    // screen at the very start.
    const float start = (rnd(e.seed, idx, 0) - 0.25f) * duration * 0.45f;
    const float age = t - start;
    if (age < 0.0f) continue;
    const float fall = fh * (0.22f + 0.2f * rnd(e.seed, idx, 1));
    // y grows upward here: pieces start 4 to 14 percent above the top edge and fall 0.22 to 0.42
    // screen heights per second.
    const float y = fh * (1.04f + 0.1f * rnd(e.seed, idx, 2)) - fall * age;
    if (y < -0.05f * fh) continue;
    const float swayPhase = kTwoPi * rnd(e.seed, idx, 3);
    const float x = fw * rnd(e.seed, idx, 4) +
                    std::sin(swayPhase + age * (1.5f + 1.5f * rnd(e.seed, idx, 5))) * unit * 0.05f;
    // Imitates a card turning over: as this passes zero the piece narrows to 0.15 and darkens to
    // 0.75, and at either extreme it is widest and brightest.
    const float flip = std::cos(swayPhase + age * (4.0f + 6.0f * rnd(e.seed, idx, 6)));
    // The 7 must match the number of entries in kColors.
    const engine::Color c = kColors[i % 7];
    const float shade = 0.75f + 0.25f * std::fabs(flip);
    out.push_back({x, y, 0.0f, unit * (0.016f + 0.008f * rnd(e.seed, idx, 7)),
                   0.15f + 0.55f * std::fabs(flip),
                   swayPhase + age * 2.0f * (rnd(e.seed, idx, 8) - 0.5f),
                   static_cast<float>(ParticleShape::Confetti),
                   toRgba8({c.r * shade, c.g * shade, c.b * shade, fadeOut})});
  }
}

}  // namespace

// Appends to the two lists without clearing them, so the caller can gather several effects into
// the same lists and must empty them itself. `effect.effect` must not be null, and a look with no
// match here emits nothing.
void emitParticles(const EffectDraw& effect, int screenW, int screenH,
                   std::vector<ParticleInstance>& world, std::vector<ParticleInstance>& screen) {
  const engine::ParticleEffect& fx = *effect.effect;
  // A duration of zero or less is replaced by 1, because the gate and splat routines divide by it.
  const float duration = fx.duration > 0.0f ? fx.duration : 1.0f;
  const float t = std::max(0.0f, fx.elapsed());
  if (fx.look == "gate")
    gate(effect, t, duration, world);
  else if (fx.look == "splat")
    splat(effect, t, duration, world);
  else if (fx.look == "confetti")
    confetti(effect, t, duration, screenW, screenH, screen);
}

}  // namespace crowdhop::frontend
