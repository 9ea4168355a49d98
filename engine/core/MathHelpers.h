// Small shared maths: clamped scalar interpolation, a colour blend, the vector blend with its nine
// easing curves, angle wrapping, the cubic Bezier point built on the blend, and an axis-aligned
// rectangle drawn filled or outlined.
#pragma once

#include <cstdint>

#include "platform/Math.h"

using plat::math::transformCoord;

// The single-precision pi and 2 pi of every angle rule.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// Computed in extended precision. A fraction that is not a number passes the clamp unchanged.
float lerpClamped(float a, float b, float t);
float inverseLerpClamped(float a, float b, float x);
float remapClamped(float outA, float outB, float inA, float inB, float x);

// Each 8-bit channel of the ARGB colours blended separately and truncated; t is not clamped,
// so outside 0..1 channels wrap around.
uint32_t lerpColor(uint32_t a, uint32_t b, float t);

// t clamped to [0, 1], then eased by the curve: 0 linear, 1 ease in, 2 ease out, 3 sine out,
// 4 sine in, 5 sine in and out, 6 sine out and back, 7 linear out and back, 8 quadratic out and
// back. An unknown curve stays at `from`.
plat::math::Vec3 interpolateVector(const plat::math::Vec3& from, const plat::math::Vec3& to, float t,
                                   int curve);

// The factor of a curve of interpolateVector at t, not clamped; 0 for an unknown curve.
float easingFactor(float t, int curve);

// The angle brought into [0, 2 pi) by whole turns of the single-precision 2 pi. One remainder
// instead of a step per turn, so a huge angle costs no more than a small one.
float wrapAngle(float angle);
// The angle moved by whole turns until it lies within pi of the reference.
float nearestTurn(float angle, float reference);

// b - a, both angles first brought into [0, 2 pi), as the shorter turn in [-pi, pi]; a turn of
// exactly pi is -pi when b is the larger and +pi otherwise.
float angleDifference(float a, float b);

// The unit vector from one point towards another. Two points that coincide give no direction of
// their own: the previous heading's is kept, or it points straight down when there is none (or
// that heading is not a number), so no division by zero and no NaN comes of it.
plat::math::Vec3 directionTowards(const plat::math::Vec3& from, const plat::math::Vec3& to,
                                  float previousHeading);
plat::math::Vec3 directionTowards(const plat::math::Vec3& from, const plat::math::Vec3& to);
// A heading that is a number, or straight down.
float finiteHeading(float heading);
// The heading from one point towards another in the xy plane; between points that coincide there,
// the previous heading, or straight down.
float headingTowards(const plat::math::Vec3& from, const plat::math::Vec3& to, float previousHeading);

// The point at u of the cubic Bezier with control points p0, p0 + t0, p1 - t1, p1.
plat::math::Vec3 interpolateCubic(const plat::math::Vec3& p0, const plat::math::Vec3& t0,
                                  const plat::math::Vec3& p1, const plat::math::Vec3& t1, float u);

// A first corner and the opposite one, in the current view's coordinates.
struct RectF {
  float x1, y1, x2, y2;
};

// Untextured, with the identity world transform; the view, projection and render states are the
// caller's.
void fillRect(const RectF& rect, uint32_t colour);
void drawRectOutlineF(const RectF& rect, uint32_t colour);

// The vector from (x, y) along the angle (radians, counter-clockwise, y up) to the edge of the
// rectangle {left, top, right, bottom} (top above bottom) that holds the point; z is 0.
plat::math::Vec3 rayToRectEdge(float x, float y, float z, float angle, const RectF& rect);
