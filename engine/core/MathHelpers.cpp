/*
 * Provides shared scalar, angle, colour and curve arithmetic, with two rectangle drawers on top.
 * Angles are in radians; angleDifference and rayToRectEdge pass theirs through wrapAngle before
 * comparing. interpolateVector clamps the parameter and eases it through easingFactor, and
 * interpolateCubic is six such linear blends. The heading functions fall back through
 * finiteHeading, so that coinciding points still give a usable direction. The calculations keep no
 * state; only drawing goes through the global kiv and needs its graphics device.
 */
#include "engine/core/MathHelpers.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"

using plat::math::Vec3;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;

long double clamp01(long double f) {
  if (f < 0) return 0;
  if (f > 1) return 1;
  return f;
}

}  // namespace

// Apart from rounding, curves 0 to 5 run from 0 at t = 0 to 1 at t = 1, while 6 to 8 peak at t =
// 0.5 and come back to 0.
float easingFactor(float t, int curve) {
  switch (curve) {
    case 0:
      return t;
    case 1:
      return t * t;
    case 2:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case 3:
      return static_cast<float>(std::sin(t * kHalfPi));
    case 4:
      return static_cast<float>(std::sin(t * kHalfPi + kThreeHalfPi) + 1.0);
    case 5:
      return static_cast<float>((std::sin(t * kPi + kThreeHalfPi) + 1.0) * 0.5);
    case 6:
      return static_cast<float>(std::sin(t * kPi));
    case 7:
      return t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
    case 8:
      return 1.0f - (1.0f - 2.0f * t) * (1.0f - 2.0f * t);
    default:
      return 0.0f;
  }
}

// In double the remainder is exact and one turn off lands where a single float step of 2 pi
// lands, so angles near the range wrap as the step-by-step form wraps them.
float wrapAngle(float angle) {
  double r = std::fmod(static_cast<double>(angle), static_cast<double>(kTwoPi));
  // fmod keeps the sign of its first operand, so -1 becomes about 5.283.
  if (r < 0.0) r += kTwoPi;
  auto wrapped = static_cast<float>(r);
  // A tiny negative angle, such as -1e-9, rounds to kTwoPi as a float; it becomes 0 to keep the
  // range half-open.
  return wrapped >= kTwoPi ? 0.0f : wrapped;
}

float nearestTurn(float angle, float reference) {
  double d = static_cast<double>(angle) - reference;
  if (d <= kPi && d >= -kPi) return angle;
  // remainder rounds to the nearest turn: 7 with reference 0 becomes about 0.717.
  return static_cast<float>(reference + std::remainder(d, static_cast<double>(kTwoPi)));
}

float finiteHeading(float heading) {
  return std::isfinite(heading) ? heading : -kPi / 2.0f;
}

plat::math::Vec3 directionTowards(const plat::math::Vec3& from, const plat::math::Vec3& to,
                                  float previousHeading) {
  // In double: the squares of float differences neither underflow nor overflow there.
  double dx = static_cast<double>(to.x) - from.x;
  double dy = static_cast<double>(to.y) - from.y;
  double dz = static_cast<double>(to.z) - from.z;
  double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (length > 0.0 && std::isfinite(length))
    return {static_cast<float>(dx / length), static_cast<float>(dy / length),
            static_cast<float>(dz / length)};
  float h = finiteHeading(previousHeading);
  return {std::cos(h), std::sin(h), 0.0f};
}

float headingTowards(const plat::math::Vec3& from, const plat::math::Vec3& to, float previousHeading) {
  float dx = to.x - from.x;
  float dy = to.y - from.y;
  // atan2(0, 0) would give 0, a heading to the right, so coinciding points are caught first.
  if (dx == 0.0f && dy == 0.0f) return finiteHeading(previousHeading);
  float h = std::atan2(dy, dx);
  return std::isfinite(h) ? h : finiteHeading(previousHeading);
}

plat::math::Vec3 directionTowards(const plat::math::Vec3& from, const plat::math::Vec3& to) {
  return directionTowards(from, to, -kPi / 2.0f);
}

float angleDifference(float a, float b) {
  a = wrapAngle(a);
  b = wrapAngle(b);
  float d = b - a;
  // From 0.1 to 6.2 the plain difference is 6.1, more than half a turn; less 2 pi it is about
  // -0.183.
  if (b > a) return d < kPi ? d : d - kTwoPi;
  if (b < a) return a - b < kPi ? d : d + kTwoPi;
  return 0.0f;
}

float lerpClamped(float a, float b, float t) {
  long double la = a;
  return static_cast<float>(la + (b - la) * clamp01(t));
}

float inverseLerpClamped(float a, float b, float x) {
  long double la = a;
  return static_cast<float>(clamp01((x - la) / (b - la)));
}

float remapClamped(float outA, float outB, float inA, float inB, float x) {
  long double lin = inA;
  float f = static_cast<float>(clamp01((x - lin) / (inB - lin)));
  long double lout = outA;
  return static_cast<float>(lout + (outB - lout) * f);
}

uint32_t lerpColor(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    float f = static_cast<float>(ca) + static_cast<float>(cb - ca) * t;
    // Converting NaN or a value beyond the integer's range is undefined, so such a value gives what
    // the old processors' 32-bit conversion gave, 0x80000000; within the range a channel wraps.
    int32_t channel = f >= -2147483648.0f && f < 2147483648.0f ? static_cast<int32_t>(f) : INT32_MIN;
    // The mask keeps each channel out of its neighbours: 0 to 200 at t = 1.5 is 300, stored as 44.
    out |= (static_cast<uint32_t>(channel) & 0xFF) << shift;
  }
  return out;
}

Vec3 interpolateVector(const Vec3& from, const Vec3& to, float t, int curve) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  float f = easingFactor(t, curve);
  return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f};
}

Vec3 interpolateCubic(const Vec3& p0, const Vec3& t0, const Vec3& p1, const Vec3& t1, float u) {
  // De Casteljau's construction: three rounds of linear blends shrink four control points to one.
  // The clamp in interpolateVector keeps u in [0, 1].
  Vec3 c1 = p0 + t0, c2 = p1 - t1;
  Vec3 a = interpolateVector(p0, c1, u, 0);
  Vec3 b = interpolateVector(c1, c2, u, 0);
  Vec3 c = interpolateVector(c2, p1, u, 0);
  Vec3 ab = interpolateVector(a, b, u, 0);
  Vec3 bc = interpolateVector(b, c, u, 0);
  return interpolateVector(ab, bc, u, 0);
}

namespace {

// A temporary vertex buffer of the corners, drawn once with no texture.
void drawCorners(const Vec3* corners, int32_t n, uint32_t colour, int32_t primitiveType) {
  kiv->pKivGraphics->dxDevice->setTransform(plat::gfx::TransformType::World, plat::math::identity());
  VertexBuffer buffer(n);
  for (int32_t i = 0; i < n; ++i) buffer.vertices[i] = {corners[i].x, corners[i].y, 0.0f, colour, 0.0f, 0.0f};
  buffer.upload();
  buffer.draw(nullptr, primitiveType, 0, -1);
}

}  // namespace

void fillRect(const RectF& r, uint32_t colour) {
  // Zigzag order, so that the strip's two triangles, 0-1-2 and 1-2-3, cover the rectangle.
  const Vec3 corners[4] = {{r.x1, r.y1, 0}, {r.x2, r.y1, 0}, {r.x1, r.y2, 0}, {r.x2, r.y2, 0}};
  drawCorners(corners, 4, colour, plat::gfx::prim::TriangleStrip);
}

void drawRectOutlineF(const RectF& r, uint32_t colour) {
  // The first corner is repeated to close the line strip.
  const Vec3 corners[5] = {
      {r.x1, r.y1, 0}, {r.x2, r.y1, 0}, {r.x2, r.y2, 0}, {r.x1, r.y2, 0}, {r.x1, r.y1, 0}};
  drawCorners(corners, 5, colour, plat::gfx::prim::LineStrip);
}

Vec3 rayToRectEdge(float x, float y, float, float angle, const RectF& rect) {
  const float left = rect.x1, top = rect.y1, right = rect.x2, bottom = rect.y2;
  angle = wrapAngle(angle);
  // atan2 answers in [-pi, pi], so the angle must use that range before the comparisons. The left
  // side lies across the jump from pi to -pi, hence its "or" test.
  if (angle > kPi) angle -= kTwoPi;
  // The directions to the four corners split the circle into one sector per side. In a rectangle
  // from (-2, -1) to (2, 1) seen from the origin, topRight is about 0.464 and bottomRight -0.464,
  // so angle 0 takes the right side with t = 2.
  const float topRight = std::atan2(top - y, right - x), topLeft = std::atan2(top - y, left - x);
  const float bottomLeft = std::atan2(bottom - y, left - x), bottomRight = std::atan2(bottom - y, right - x);
  const float c = std::cos(angle), s = std::sin(angle);
  float t;
  if (angle >= topRight && angle < topLeft)
    t = (top - y) / s;
  else if (angle >= topLeft || angle <= bottomLeft)
    t = (left - x) / c;
  else if (angle <= bottomRight)
    t = (bottom - y) / s;
  else
    t = (right - x) / c;
  t = std::abs(t);
  return {c * t, s * t, 0.0f};
}
