#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/core/BezierSegment.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

constexpr float kDegree = kPi / 180.0f;

TEST(BezierSegment, LengthAndDirectionSamples) {
  TestEngine engine;
  // Control points (0,0), (0,300), (300,300), (300,0): up, over and down.
  BezierSegment arch({0, 0, 0}, {0, 300, 0}, {300, 0, 0}, {0, -300, 0});
  EXPECT_NEAR(arch.length, 595.18515f, 1e-3f);  // seven chords
  const float samples[8] = {1.5629635f,  1.2301272f,  0.7965582f,  0.2684704f,
                            -0.2990954f, -0.8229591f, -1.2508198f, -1.5707964f};
  ASSERT_EQ(arch.sampleCount, 8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(arch.sampleAngles[i], samples[i], 1e-5f) << i;
  EXPECT_EQ(arch.pointAt(0.25f), (Vec3{46.875f, 168.75f, 0}));

  // Between samples the blend goes the short way and is not wrapped again.
  const struct {
    float u, angle;
  } blends[] = {{0.0f, 1.5629635f},  {0.25f, 0.9049505f}, {0.5f, 6.2678728f}, {0.95f, 4.8243808f},
                {1.0f, -1.5707964f}, {2.0f, -1.5707964f}, {-1.0f, 1.5629635f}};
  for (const auto& b : blends) EXPECT_NEAR(arch.angleAt(b.u), b.angle, 1e-4f) << b.u;
}

TEST(BezierSegment, ZeroHandlesMakeAStraightLine) {
  TestEngine engine;
  BezierSegment line({10, 20, 0}, {0, 0, 0}, {40, 60, 0}, {0, 0, 0});
  EXPECT_NEAR(line.length, 50.0f, 1e-4f);
  float direction = std::atan2(40.0f, 30.0f);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(line.sampleAngles[i], direction, 1e-5f) << i;
  for (float u : {0.1f, 0.5f, 0.9f}) {
    Vec3 p = line.pointAt(u);
    EXPECT_NEAR((p.x - 10) * 40, (p.y - 20) * 30, 1e-2f) << u;  // on the line
  }
}

TEST(BezierSegment, LerpAngleTakesTheShortWay) {
  EXPECT_NEAR(lerpAngle(350 * kDegree, 10 * kDegree, 0.5f), 0.0f, 1e-5f);
  EXPECT_NEAR(lerpAngle(10 * kDegree, 350 * kDegree, 0.25f), 365 * kDegree, 1e-5f);
  EXPECT_NEAR(lerpAngle(1.0f, 2.0f, 0.5f), 1.5f, 1e-6f);
  EXPECT_NEAR(lerpAngle(-kPi / 2, kPi / 2 - 0.5f, 1.0f), kPi / 2 - 0.5f, 1e-5f);
  // Huge angles are wrapped by one remainder, not turn by turn; the blend may add a turn.
  float huge = lerpAngle(1e30f, -3e38f, 0.5f);
  EXPECT_GT(huge, -kTwoPi);
  EXPECT_LT(huge, 2 * kTwoPi);
}

}  // namespace
