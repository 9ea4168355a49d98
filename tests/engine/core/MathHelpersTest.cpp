/*
 * These tests fix the numeric results of the math helpers, above all at the edges: values outside
 * the range, NaN, overflow and equal points. The helpers are called directly, without starting an
 * engine. Angles are in radians, with 0 along positive x and pi / 2 along positive y, which points
 * up. Results are compared exactly where float arithmetic gives one definite answer and with a
 * tolerance where sines, roots or long sums are involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

using plat::math::Vec3;

namespace {

TEST(MathHelpers, ClampedScalars) {
  EXPECT_EQ(lerpClamped(2, 4, 1.5f), 4.0f);
  EXPECT_EQ(lerpClamped(2, 4, -1.0f), 2.0f);
  EXPECT_EQ(lerpClamped(2, 4, 0.25f), 2.5f);
  // The value comes last, after the range: 3 lies halfway from 2 to 4.
  EXPECT_EQ(inverseLerpClamped(2, 4, 3), 0.5f);
  EXPECT_EQ(inverseLerpClamped(2, 4, 5), 1.0f);
  EXPECT_EQ(inverseLerpClamped(2, 4, 1), 0.0f);
  // The output range comes first, then the input range, then the value: 3 is halfway between 2 and
  // 4 and gives 50, while 5 is clamped to the end and gives 100.
  EXPECT_EQ(remapClamped(0, 100, 2, 4, 5), 100.0f);
  EXPECT_EQ(remapClamped(0, 100, 2, 4, 3), 50.0f);
  EXPECT_EQ(remapClamped(0, -0.5f, 0.5f, 1.5f, 0.0f), 0.0f);
  EXPECT_TRUE(std::isnan(inverseLerpClamped(2, 2, 2)));  // 0 / 0 passes the clamp
}

TEST(MathHelpers, LerpColorTruncatesAndWrapsEachChannel) {
  // Half of 255 is 127.5, which is truncated to 127, or 0x7F. Alpha is blended like the other
  // channels and stays 0xFF because both ends have it.
  EXPECT_EQ(lerpColor(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(lerpColor(0xFFFFFFFFu, 0xFFFF00FFu, 1.0f), 0xFFFF00FFu);
  EXPECT_EQ(lerpColor(0x11223344u, 0x11223344u, 0.3f), 0x11223344u);
  EXPECT_EQ(lerpColor(0x00000000u, 0x000000FFu, 2.0f), 0x000000FEu);  // 510 keeps its low byte
  EXPECT_EQ(lerpColor(0x00001000u, 0x00000000u, 2.0f), 0x0000F000u);  // -16 keeps its low byte
  // A blend beyond the integer range, or NaN, converts as 0x80000000 did (the sanitizer build
  // catches an unchecked conversion).
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, 1e30f), 0x11000000u);
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, -1e30f), 0x11000000u);
  // The blue channels differ by 239, and 239 times 9200000 is about 2.199e9, just above 2^31.
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, 9200000.0f), 0x11000000u);  // over 2^31
  // NaN spoils even channels whose ends are equal, since zero times NaN is NaN; so alpha becomes 0
  // as well.
  EXPECT_EQ(lerpColor(0xFF0000FFu, 0xFF000000u, std::nanf("")), 0x00000000u);
}

TEST(MathHelpers, EveryCurveAtAQuarter) {
  // No two of the nine values are equal, so two curves that were swapped would fail. For instance,
  // 0.0625 is the square of a quarter and 0.4375 is 1 minus the square of three quarters.
  const float expected[9] = {0.25f,      0.0625f,    0.4375f, 0.3826834f, 0.0761205f,
                             0.1464466f, 0.7071068f, 0.5f,    0.75f};
  for (int curve = 0; curve < 9; ++curve) {
    Vec3 v = interpolateVector({0, 0, 0}, {1, 2, -4}, 0.25f, curve);
    EXPECT_NEAR(v.x, expected[curve], 1e-6f) << curve;
    // The tolerance grows with the length of the axis, since the error of the curve is multiplied
    // by it.
    EXPECT_NEAR(v.y, 2 * expected[curve], 2e-6f) << curve;
    EXPECT_NEAR(v.z, -4 * expected[curve], 4e-6f) << curve;
  }
}

// Curve 6 goes there and back: it reaches the target at half time and is at the start again at 1.
// A time of -1 is clamped to 0, where each of the nine curves is at its start.
TEST(MathHelpers, CurveEndsAndClamping) {
  const Vec3 from{1, 2, 3}, to{5, 6, 7};
  EXPECT_EQ(interpolateVector(from, to, 0.5f, 6), to);
  for (float t : {0.0f, 1.0f}) {
    Vec3 v = interpolateVector(from, to, t, 6);
    EXPECT_NEAR(v.x, from.x, 1e-5f);
    EXPECT_NEAR(v.z, from.z, 1e-5f);
  }
  for (int curve = 0; curve < 9; ++curve) EXPECT_EQ(interpolateVector(from, to, -1.0f, curve), from) << curve;
  EXPECT_EQ(interpolateVector(from, to, 2.0f, 0), to);
  EXPECT_EQ(interpolateVector(from, to, 0.5f, 9), from);  // an unknown curve stays put
}

TEST(MathHelpers, CubicBezier) {
  // The tangents are offsets from their end points, the first added and the second subtracted: the
  // inner control points are (0,0) + (0,4) = (0,4) and (8,0) - (0,-4) = (8,4).
  const Vec3 p0{0, 0, 0}, t0{0, 4, 0}, p1{8, 0, 0}, t1{0, -4, 0};
  EXPECT_EQ(interpolateCubic(p0, t0, p1, t1, 0.0f), p0);
  EXPECT_EQ(interpolateCubic(p0, t0, p1, t1, 1.0f), p1);
  EXPECT_EQ(interpolateCubic(p0, t0, p1, t1, 2.0f), p1);
  // Control points (0,0), (0,4), (8,4), (8,0): at 0.5, (p0 + 3 c1 + 3 c2 + p1) / 8.
  EXPECT_EQ(interpolateCubic(p0, t0, p1, t1, 0.5f), (Vec3{4, 3, 0}));
}

TEST(MathHelpers, AnglesMoveByWholeTurns) {
  // One turn out, the result is that of a single float step of 2 pi.
  const struct {
    float angle, wrapped;
  } wraps[] = {{0.0f, 0.0f},   {1.0f, 1.0f},    {-1.0f, -1.0f + kTwoPi}, {7.0f, 7.0f - kTwoPi},
               {kTwoPi, 0.0f}, {-1e-30f, 0.0f}, {-kTwoPi, 0.0f},         {6.2831850f, 6.2831850f}};
  // The range includes 0 but not a full turn. Adding a turn to -1e-30 rounds to exactly kTwoPi in
  // float, so that case has to come out as 0, while 6.2831850, just below a turn, stays.
  for (const auto& w : wraps) EXPECT_EQ(wrapAngle(w.angle), w.wrapped) << w.angle;
  EXPECT_NEAR(wrapAngle(0.5f + 3 * kTwoPi), 0.5f, 1e-5f);
  // At this size neighbouring floats lie far more than a turn apart, so no particular angle can be
  // expected, only one within the range.
  for (float huge : {1e30f, -3e38f, 3e38f}) {
    float w = wrapAngle(huge);
    EXPECT_TRUE(w >= 0.0f && w < kTwoPi) << huge << " -> " << w;
  }

  EXPECT_EQ(nearestTurn(1.0f, 0.5f), 1.0f);
  // 7 is 6.5 away from 0.5, more than half a turn, so one turn is taken off, giving about 0.717.
  // The result is the equivalent angle closest to the second argument and need not lie within 0 to
  // 2 pi.
  EXPECT_EQ(nearestTurn(7.0f, 0.5f), 7.0f - kTwoPi);
  EXPECT_EQ(nearestTurn(-6.0f, 0.5f), -6.0f + kTwoPi);
  EXPECT_NEAR(nearestTurn(0.5f + 5 * kTwoPi, 0.2f), 0.5f, 1e-5f);
  EXPECT_NEAR(nearestTurn(-0.5f, 4 * kTwoPi), 4 * kTwoPi - 0.5f, 1e-5f);
  for (float huge : {1e30f, -3e38f}) EXPECT_LE(std::abs(nearestTurn(huge, 1.0f) - 1.0f), kPi) << huge;
}

// The result is the signed turn that leads from a to b, at most half a turn in either direction.
TEST(MathHelpers, AngleDifferenceTakesTheShorterTurn) {
  const struct {
    float a, b, difference;
  } cases[] = {
      {0.1f, 6.2f, 6.2f - kTwoPi - 0.1f},  // about -0.183, back through 0
      {6.2f, 0.1f, kTwoPi - 6.2f + 0.1f},  // about +0.183
      {1.0f, 2.0f, 1.0f},
      {2.0f, 1.0f, -1.0f},
      {1.0f, 1.0f, 0.0f},
      {1.0f, 1.0f + kTwoPi, 0.0f},  // wrapped first
      {-1.0f, 1.0f, 2.0f},
      {0.0f, kPi, -kPi},  // exactly half a turn: -pi when b is the larger
      {kPi, 0.0f, kPi},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(angleDifference(c.a, c.b), c.difference, 2e-6f) << c.a << " " << c.b;
  for (float huge : {1e30f, -3e38f}) EXPECT_LE(std::abs(angleDifference(huge, 0.5f)), kPi) << huge;
}

TEST(MathHelpers, RayToRectEdgeEndsOnTheEdgeItMeets) {
  // The top is larger than the bottom, as y grows upwards.
  const RectF field = {0.0f, 600.0f, 800.0f, 0.0f};  // left, top, right, bottom
  const struct {
    float x, y, angle;
    plat::math::Vec3 expected;
  } cases[] = {
      {400, 300, 0.0f, {400, 0, 0}},
      {400, 300, kPi / 2, {0, 300, 0}},
      {400, 300, kPi, {-400, 0, 0}},
      {400, 300, -kPi / 2, {0, -300, 0}},
      {400, 300, 3 * kPi / 2, {0, -300, 0}},                      // brought into [-pi, pi] first
      {400, 300, kPi / 4, {300, 300, 0}},                         // the top, before the corner
      {100, 100, -kPi / 4, {100, -100, 0}},                       // the bottom
      {700, 100, 3 * kPi / 4, {-500, 500, 0}},                    // the top
      {700, 500, -3 * kPi / 4, {-500, -500, 0}},                  // the bottom
      {100, 500, -kPi + 0.1f, {-100, -100 * std::tan(0.1f), 0}},  // the left
  };
  for (const auto& c : cases) {
    // The result is the offset from the start to the edge, not the point on it: from (400,300) at
    // angle 0 it is (400,0), which ends at x = 800. At 45 degrees the top is 300 away and the
    // right edge 400, so the top is met first. The 99 passed third must not reach the result,
    // whose z is 0.
    plat::math::Vec3 v = rayToRectEdge(c.x, c.y, 99.0f, c.angle, field);
    EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.x << "," << c.y << " at " << c.angle;
    EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.x << "," << c.y << " at " << c.angle;
    EXPECT_EQ(v.z, 0.0f);
  }
}

// Two equal points keep the previous heading, or point down without one or with one that is not a
// number; distinct points give their own unit vector, even when far apart or barely apart.
TEST(MathHelpers, ADirectionBetweenEqualPointsKeepsThePreviousHeading) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    Vec3 from, to;
    float previous;
    Vec3 expected;
  } cases[] = {
      {{5, 5, 0}, {5, 5, 0}, 0.0f, {1, 0, 0}},
      {{5, 5, 0}, {5, 5, 0}, kPi / 2, {0, 1, 0}},
      {{5, 5, 0}, {5, 5, 0}, nan, {0, -1, 0}},
      {{5, 5, 0}, {5, 5, 0}, inf, {0, -1, 0}},
      {{1, 2, 3}, {4, 6, 3}, 1.0f, {0.6f, 0.8f, 0}},
      {{0, 0, 0}, {1e-30f, 0, 0}, 1.0f, {1, 0, 0}},                          // its square underflows in float
      {{-3e38f, 0, 0}, {3e38f, 3e38f, 0}, 1.0f, {0.894427f, 0.447214f, 0}},  // overflows
  };
  for (const auto& c : cases) {
    // From (1,2) to (4,6) the difference is (3,4) with length 5, giving (0.6, 0.8). In the last
    // case the x difference of 6e38 is beyond the largest float, yet the direction must still be
    // (2,1) divided by the root of 5.
    Vec3 d = directionTowards(c.from, c.to, c.previous);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.to.x << "," << c.to.y << " after " << c.previous;
    EXPECT_NEAR(d.y, c.expected.y, 1e-5f) << c.to.x << "," << c.to.y << " after " << c.previous;
    EXPECT_NEAR(d.z, c.expected.z, 1e-5f);
  }
  // Without a previous heading, equal points give straight down. Here x is only near zero, because
  // the cosine of a rounded pi / 2 is not exactly 0.
  Vec3 down = directionTowards(Vec3{7, 7, 7}, Vec3{7, 7, 7});
  EXPECT_NEAR(down.x, 0.0f, 1e-6f);
  EXPECT_EQ(down.y, -1.0f);
  EXPECT_EQ(headingTowards(Vec3{3, 4, 0}, Vec3{3, 4, 9}, 1.25f), 1.25f) << "equal in the plane";
  EXPECT_EQ(headingTowards(Vec3{3, 4, 0}, Vec3{3, 4, 0}, nan), -kPi / 2);
  EXPECT_NEAR(headingTowards(Vec3{3, 4, 0}, Vec3{3, 5, 0}, 0.0f), kPi / 2, 1e-6f);
  // A heading that is not a number is replaced by -pi / 2, straight down; an ordinary one passes
  // unchanged.
  EXPECT_EQ(finiteHeading(nan), -kPi / 2);
  EXPECT_EQ(finiteHeading(2.0f), 2.0f);
}

}  // namespace
