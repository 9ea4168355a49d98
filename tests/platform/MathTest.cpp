/*
 * Pins down the conventions of the matrix functions by sending points through them and comparing
 * coordinates: vectors are rows, so in a product the left matrix acts first, and the view is
 * left-handed. Float results are compared within a small tolerance.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

using namespace plat::math;

namespace {

// Quarter turns send one axis exactly onto another, so a wrong sign or order shows up as a
// different axis.
constexpr float kHalfPi = 1.57079633f;

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Math, RowVectorsApplyTheLeftMatrixFirst) {
  expectNear(transformCoord({1, 0, 0}, rotationZ(kHalfPi)), {0, 1, 0});
  // Translate, then rotate: the translation is rotated too.
  expectNear(transformCoord({1, 0, 0}, multiply(translation(1, 0, 0), rotationZ(kHalfPi))), {0, 2, 0});
  // The point turns to (0, 1, 0) first and is then moved by 1 along x, which the rotation no
  // longer affects.
  expectNear(transformCoord({1, 0, 0}, multiply(rotationZ(kHalfPi), translation(1, 0, 0))), {1, 1, 0});
  expectNear(transformCoord({1, 2, 3}, scaling(2, 3, 4)), {2, 6, 12});
  expectNear(transformCoord({1, 2, 3}, identity()), {1, 2, 3});
}

TEST(Math, YawPitchRollRollsFirstThenPitchesThenYaws) {
  expectNear(transformCoord({0, 0, 1}, rotationYawPitchRoll(kHalfPi, 0, 0)), {1, 0, 0});
  expectNear(transformCoord({0, 1, 0}, rotationYawPitchRoll(0, kHalfPi, 0)), {0, 0, 1});
  // Roll takes x to y, which the yaw about y keeps; the other order would end on -z.
  expectNear(transformCoord({1, 0, 0}, rotationYawPitchRoll(kHalfPi, 0, kHalfPi)), {0, 1, 0});
}

TEST(Math, InverseUndoesAndRefusesASingularMatrix) {
  Mat4 m =
      multiply(multiply(scaling(2, 3, 0.5f), rotationYawPitchRoll(0.3f, -0.7f, 1.1f)), translation(5, -6, 7));
  Mat4 inv;
  float det = 0;
  ASSERT_TRUE(inverse(m, &inv, &det));
  // Rotation and translation leave the determinant alone, so it is the product of the scales: 2 *
  // 3 * 0.5 = 3.
  EXPECT_NEAR(det, 3.0f, 1e-4f);
  Mat4 product = multiply(m, inv);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);

  // A refused inverse still reports the determinant, 0, but must leave the output matrix as it
  // was. Row 3 holds the translation, so m[3][1] is still its y, 2.
  Mat4 untouched = translation(1, 2, 3);
  EXPECT_FALSE(inverse(scaling(1, 0, 1), &untouched, &det));
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(untouched.m[3][1], 2.0f);
}

TEST(Math, PerspectiveAndLookAtShowTheFieldAsTheDrawingSetsThemUp) {
  // The camera 400 before the plane z = 0, looking at it: that plane's 800 x 600 field fills the view.
  Mat4 view = lookAtLH({0, 0, -400}, {0, 0, 0}, {0, 1, 0});
  expectNear(transformCoord({0, 0, -400}, view), {0, 0, 0});
  expectNear(transformCoord({10, 20, 0}, view), {10, 20, 400});
  // The view is 2 by 1.5 at distance 1, so at distance 400 it is 800 by 600, and the corner (400,
  // 300) lands on (1, 1).
  Mat4 projection = perspectiveLH(2.0f, 1.5f, 1.0f, 1048576.0f);
  Mat4 both = multiply(view, projection);
  Vec3 corner = transformCoord({400, 300, 0}, both);
  EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
  // Depth runs from 0 at the near plane to 1 at the far plane.
  expectNear(transformCoord({0, 0, 1}, projection), {0, 0, 0});
  EXPECT_NEAR(transformCoord({0, 0, 1048576.0f}, projection).z, 1.0f, 1e-4f);
}

}  // namespace
