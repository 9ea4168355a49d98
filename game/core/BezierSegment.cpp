/*
 * Evaluates one cubic piece and works out its length and direction samples once, in the
 * constructor, for the path's search to use. Changing a control point afterwards would leave both
 * stale.
 */
#include "game/core/BezierSegment.h"

#include <cmath>

#include "engine/core/MathHelpers.h"

using plat::math::Vec3;

namespace {

float distance(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return std::sqrt(plat::math::dot(d, d));
}

}  // namespace

BezierSegment::BezierSegment(const Vec3& p0, const Vec3& t0, const Vec3& p1, const Vec3& t1)
    : p0(p0), t0(t0), p1(p1), t1(t1) {
  Vec3 prev = p0;
  for (int i = 0; i < kSamples - 1; ++i) {
    float u = static_cast<float>(i) / 7.0f;
    Vec3 p = pointAt(u);
    Vec3 q = pointAt(u + 1.0f / 128.0f);
    sampleAngles[i] = std::atan2(q.y - p.y, q.x - p.x);
    length += distance(p, prev);
    prev = p;
  }
  // At the end the direction is that of the end handle; without a handle it is that of the chord
  // from the last sampled point, B(6/7).
  bool hasHandle = t1.x != 0.0f || t1.y != 0.0f || t1.z != 0.0f;
  sampleAngles[kSamples - 1] = hasHandle ? std::atan2(t1.y, t1.x) : std::atan2(p1.y - prev.y, p1.x - prev.x);
  length += distance(p1, prev);
}

Vec3 BezierSegment::pointAt(float u) const {
  return interpolateCubic(p0, t0, p1, t1, u);
}

float BezierSegment::angleAt(float u) const {
  if (u < 0.0f) u = 0.0f;
  if (u > 1.0f) u = 1.0f;
  // A u of 0.5 gives c = 3.5, halfway between samples 3 and 4.
  float c = u * static_cast<float>(sampleCount - 1);
  int i = static_cast<int>(c);
  if (i >= sampleCount - 1) return sampleAngles[sampleCount - 1];
  return lerpAngle(sampleAngles[i], sampleAngles[i + 1], std::fmod(c, 1.0f));
}

float lerpAngle(float a, float b, float t) {
  a = wrapAngle(a);
  b = wrapAngle(b);
  if (b - a > kPi) return (a + kTwoPi) + t * (b - (a + kTwoPi));
  // With 3 and -3 after wrapping, a becomes about -3.28, so the blend crosses pi instead of
  // turning back through 0.
  if (a - b > kPi) return (a - kTwoPi) + t * (b - (a - kTwoPi));
  return a + t * (b - a);
}
