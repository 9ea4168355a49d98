// Vectors and 4x4 matrices in the old 3-D interface's convention: row vectors (p' = p x M), so
// multiply(a, b) applies a first, then b; translation sits in the fourth row. Left-handed.
#pragma once

#include <cmath>

namespace plat::math {

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  Vec3() = default;
  constexpr Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // Exact comparison of each component, without a tolerance: results that differ by rounding are
  // unequal, and a NaN equals nothing.
  bool operator==(const Vec3& o) const = default;
};

inline float dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the arguments sets the sign: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1).
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero.
inline Vec3 normalize(const Vec3& v) {
  float length = std::sqrt(dot(v, v));
  return length > 0.0f ? v * (1.0f / length) : Vec3{};
}

// Starts as all zeros, not as the identity, so a builder that begins with a plain Mat4 has to set
// m[3][3] itself if w is to stay 1.
struct Mat4 {
  float m[4][4] = {};  // m[row][column]; m[3][0..2] is the translation
};

inline Mat4 identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

inline Mat4 scaling(float x, float y, float z) {
  Mat4 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  r.m[3][3] = 1.0f;
  return r;
}

inline Mat4 translation(float x, float y, float z) {
  Mat4 r = identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// (1, 0, 0) turns to (cos a, sin a, 0).
inline Mat4 rotationZ(float a) {
  Mat4 r = identity();
  float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// a then b.
inline Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Roll about z first, then pitch about x, then yaw about y.
inline Mat4 rotationYawPitchRoll(float yaw, float pitch, float roll) {
  Mat4 z = rotationZ(roll);
  Mat4 x = identity();
  float cp = std::cos(pitch), sp = std::sin(pitch);
  x.m[1][1] = cp;
  x.m[1][2] = sp;
  x.m[2][1] = -sp;
  x.m[2][2] = cp;
  Mat4 y = identity();
  float cy = std::cos(yaw), sy = std::sin(yaw);
  y.m[0][0] = cy;
  y.m[0][2] = -sy;
  y.m[2][0] = sy;
  y.m[2][2] = cy;
  return multiply(multiply(z, x), y);
}

// False when the determinant is exactly 0; `out` is then left alone.
inline bool inverse(const Mat4& a, Mat4* out, float* determinant = nullptr) {
  const float(*m)[4] = a.m;
  float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the zero test, so the caller gets the determinant of a singular matrix too.
  if (determinant != nullptr) *determinant = det;
  if (det == 0.0f) return false;
  float k = 1.0f / det;
  // Built apart from `out`, since `out` may be the matrix being inverted and m still points into
  // it.
  Mat4 r;
  r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
  r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
  r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
  r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
  r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
  r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
  r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
  r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
  r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
  r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
  r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
  r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
  r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
  r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
  r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
  r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
  *out = r;
  return true;
}

// w and h: the view volume's size on the near plane.
inline Mat4 perspectiveLH(float w, float h, float zn, float zf) {
  Mat4 r;
  r.m[0][0] = 2.0f * zn / w;
  r.m[1][1] = 2.0f * zn / h;
  r.m[2][2] = zf / (zf - zn);
  // Copies the view-space z into w; m[3][3] stays 0, so the later division is by z alone.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  return r;
}

// World to camera space: the camera's axes stand in the columns, which inverts its rotation, and
// the last row brings the eye to the origin. From (0, 0, -5) looking at the origin with y up,
// m[3][2] is 5, so the origin lands 5 units ahead. If `up` is parallel to the view direction,
// xAxis and yAxis become zero and the matrix has no inverse.
inline Mat4 lookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  Vec3 zAxis = normalize(at - eye);
  Vec3 xAxis = normalize(cross(up, zAxis));
  // Needs no normalizing: both factors are unit length and perpendicular.
  Vec3 yAxis = cross(zAxis, xAxis);
  Mat4 r = identity();
  const Vec3 axes[3] = {xAxis, yAxis, zAxis};
  for (int c = 0; c < 3; ++c) {
    r.m[0][c] = axes[c].x;
    r.m[1][c] = axes[c].y;
    r.m[2][c] = axes[c].z;
    r.m[3][c] = -dot(axes[c], eye);
  }
  return r;
}

// (x, y, z, 1) x m, divided by the resulting w.
inline Vec3 transformCoord(const Vec3& v, const Mat4& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + m.m[3][c];
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

}  // namespace plat::math
