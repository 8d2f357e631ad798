// Column-major 4x4 matrices for the renderer: the camera's view and projection, and projecting
// world points to the screen (for culling and for screen-space effects).
#pragma once

#include <cmath>

#include "engine/math.hpp"

namespace crowdhop::frontend {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

inline Vec4 transform(const Mat4& a, engine::Vec3 p, float w = 1.0f) {
  return {a.at(0, 0) * p.x + a.at(0, 1) * p.y + a.at(0, 2) * p.z + a.at(0, 3) * w,
          a.at(1, 0) * p.x + a.at(1, 1) * p.y + a.at(1, 2) * p.z + a.at(1, 3) * w,
          a.at(2, 0) * p.x + a.at(2, 1) * p.y + a.at(2, 2) * p.z + a.at(2, 3) * w,
          a.at(3, 0) * p.x + a.at(3, 1) * p.y + a.at(3, 2) * p.z + a.at(3, 3) * w};
}

// GL perspective projection (view space looks down -z).
inline Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovYDegrees * 0.5f * 0.0174532925f);
  Mat4 p;
  p.m[0] = f / aspect;
  p.m[5] = f;
  p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.m[11] = -1.0f;
  p.m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
  p.m[15] = 0.0f;
  return p;
}

// The camera looks along its forward axis with its up axis up: world right maps to view +x,
// world up to +y and forward to -z.
inline Mat4 viewMatrix(engine::Vec3 eye, engine::Quat rotation) {
  const engine::Vec3 r = rotation.rotate(engine::Vec3::right());
  const engine::Vec3 u = rotation.rotate(engine::Vec3::up());
  const engine::Vec3 f = rotation.rotate(engine::Vec3::forward());
  Mat4 v;
  const engine::Vec3 rows[3] = {r, u, f * -1.0f};
  for (int i = 0; i < 3; ++i) {
    v.at(i, 0) = rows[i].x;
    v.at(i, 1) = rows[i].y;
    v.at(i, 2) = rows[i].z;
    v.at(i, 3) = -engine::dot(rows[i], eye);
  }
  return v;
}

// Orthographic pixels: (0,0) bottom-left to (w,h) top-right.
inline Mat4 pixelOrtho(float w, float h) {
  Mat4 p;
  p.m[0] = 2.0f / w;
  p.m[5] = 2.0f / h;
  p.m[10] = -1.0f;
  p.m[12] = -1.0f;
  p.m[13] = -1.0f;
  return p;
}

}  // namespace crowdhop::frontend
