// One cubic piece of a Bezier path: control points p0, p0 + t0, p1 - t1, p1, its approximate
// length and the direction of travel at eight samples, all fixed at construction.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class BezierSegment : public KivBase {
 public:
  BezierSegment(const plat::math::Vec3& p0, const plat::math::Vec3& t0, const plat::math::Vec3& p1,
                const plat::math::Vec3& t1);

  plat::math::Vec3 pointAt(float u) const;
  // The direction of travel at u (clamped to [0, 1]), blended between the samples.
  float angleAt(float u) const;

  static constexpr int kSamples = 8;

  float length = 0.0f;  // of the polyline through B(0), B(1/7), ..., B(1)
  plat::math::Vec3 p0, t0, p1, t1;
  int32_t sampleCount = kSamples;
  float sampleAngles[kSamples] = {};
};

// From a to b the short way round; the result is not wrapped again.
float lerpAngle(float a, float b, float t);
