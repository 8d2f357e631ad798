// Small vector and rotation types used by the engine and the game: three 32-bit floats per
// vector, right-handed with y up and z running away from the camera.
#pragma once

#include <cmath>

namespace crowdhop::engine {

// Gives the vector and rotation arithmetic that the transforms and the physics use, with no checks
// on the input. Quaternions are built from degrees and combined by multiplication, and rotate()
// applies them to a vector through cross(). It expects unit length, as does conjugate() when used
// as the inverse. Equality compares floats exactly, so it detects a change but does not judge
// closeness.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static constexpr Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }

  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
  // There is no test for zero here: the caller must rule it out, or the result holds infinities or
  // NaN.
  friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
};

constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr float sqrMagnitude(Vec3 a) {
  return dot(a, a);
}
inline float length(Vec3 a) {
  return std::sqrt(sqrMagnitude(a));
}
// t is not clamped, so values outside 0 to 1 run past the ends.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

// Unit quaternion (x, y, z, w).
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quat identity() { return {}; }
  // Rotation about a unit axis by an angle in degrees.
  static Quat axisAngle(Vec3 axis, float degrees) {
    // Half the angle, because rotate() brings the quaternion in twice: 90 degrees gives a sine and
    // cosine of 0.7071 each.
    const float half = degrees * 0.00872664626f;  // pi / 360
    const float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
  }
  // Euler angles in degrees, applied z, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    return axisAngle(Vec3::up(), yDeg) * axisAngle(Vec3::right(), xDeg) *
           axisAngle(Vec3::forward(), zDeg);
  }

  // a * b turns by b first and then by a, so a child's world rotation is its parent's times its
  // own.
  friend constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  // (0, 0, 0, -1) is the same rotation but gives false here.
  constexpr bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

  constexpr Vec3 rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    // For 90 degrees about up, u = (0, 0.7071, 0) and w = 0.7071. Then v = (0, 0, 1) gives t =
    // (1.414, 0, 0), t * w adds (1, 0, 0), cross(u, t) adds (0, 0, -1), and the result is (1, 0,
    // 0).
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  friend constexpr bool operator==(Quat a, Quat b) = default;
};

}  // namespace crowdhop::engine
