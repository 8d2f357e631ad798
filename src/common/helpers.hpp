// The game's small shared helpers: move towards, position equality, tag names, random draws and
// numbers as text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/math.hpp"
#include "engine/random.hpp"
#include "engine/tag.hpp"

namespace crowdhop {

using engine::Vec3;

// Moves from current towards target by at most step; never overshoots. A distance of 0, or a step
// at least as long as the distance, gives the target itself. Inline: the follower chain calls it
// for every ball in every step.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float step) {
  const Vec3 d = target - current;
  const float sq = engine::sqrMagnitude(d);
  if (sq == 0.0f || (step >= 0.0f && step * step >= sq)) return target;
  const float dist = std::sqrt(sq);
  return current + d / dist * step;
}

// Two positions are equal when the square of their distance is below 1e-10 (32-bit floats).
bool samePosition(Vec3 a, Vec3 b);

// An integer from `first` (included) towards `second` (excluded), either direction; equal bounds
// give that value.
inline int32_t drawInt(engine::Random& r, int32_t first, int32_t second) {
  return r.range(first, second);
}
// A float from a to b, both ends included.
inline float drawFloat(engine::Random& r, float a, float b) {
  return r.range(a, b);
}

std::string boolText(bool b);  // "True" / "False"
std::string intText(int32_t v);

// A vector as the log writes it: "(x, y, z)" with two decimals.
std::string vectorText(Vec3 v);

namespace tags {
inline const engine::Tag& ball() {
  static const engine::Tag t("Ball");
  return t;
}
inline const engine::Tag& ballFollow() {
  static const engine::Tag t("BallFollow");
  return t;
}
inline const engine::Tag& platform() {
  static const engine::Tag t("Platform");
  return t;
}
inline const engine::Tag& finish() {
  static const engine::Tag t("Finish");
  return t;
}
inline const engine::Tag& lose() {
  static const engine::Tag t("Lose");
  return t;
}
inline const engine::Tag& untagged() {
  static const engine::Tag t("Untagged");
  return t;
}
}  // namespace tags

}  // namespace crowdhop
