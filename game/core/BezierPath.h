// A chain of cubic Bezier segments evaluated by arc length: the point and the direction of travel
// at a distance along the path. Built point by point; each point's tangent serves as the end
// handle of the segment it closes and the start handle of the next, so the path is smooth.
#pragma once

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class BezierSegment;

class BezierPath : public KivBase {
 public:
  BezierPath() { segments.heldBy = this; }

  // The first point waits for the second; every later one appends a segment.
  void addPoint(const plat::math::Vec3& point, const plat::math::Vec3& tangent);
  // Fatal on a path without a segment.
  plat::math::Vec3 evaluate(float s, float* angle = nullptr) const;
  plat::math::Vec3 evaluateFraction(float f, float* angle = nullptr) const;
  // Distances wrap on a looping path and are clamped to it otherwise; null without a segment.
  BezierSegment* findSegment(float s, float* u = nullptr) const;
  // The waiting start point is not carried. A received path replaces the segments; one with none,
  // or with more than its bytes can hold, fails the read.
  void serialize(Packet& packet) override;

  float length = 0.0f;
  KivBase segments;
  bool bLooping = false;
  bool bHasStart = false;
  plat::math::Vec3 startPoint;
  plat::math::Vec3 startTangent;

 private:
  BezierSegment* lastSegment() const;
};
