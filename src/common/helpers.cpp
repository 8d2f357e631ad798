// Shared helpers of the game.
#include "common/helpers.hpp"

#include <cstdio>

namespace crowdhop {

// Compares positions by squared distance, without a square root, and turns values into text.
bool samePosition(Vec3 a, Vec3 b) {
  return engine::sqrMagnitude(a - b) < 1e-10f;
}

std::string boolText(bool b) {
  return b ? "True" : "False";
}
std::string intText(int32_t v) {
  return std::to_string(v);
}

std::string vectorText(Vec3 v) {
  char buf[96];
  // Text beyond 95 characters is cut off, never written past buf.
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
  return buf;
}

}  // namespace crowdhop
