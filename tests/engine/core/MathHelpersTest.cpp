#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_EQ(inverseLerpClamped(2, 4, 3), 0.5f);
  EXPECT_EQ(inverseLerpClamped(2, 4, 5), 1.0f);
  EXPECT_EQ(inverseLerpClamped(2, 4, 1), 0.0f);
  EXPECT_EQ(remapClamped(0, 100, 2, 4, 5), 100.0f);
  EXPECT_EQ(remapClamped(0, 100, 2, 4, 3), 50.0f);
  EXPECT_EQ(remapClamped(0, -0.5f, 0.5f, 1.5f, 0.0f), 0.0f);
  EXPECT_TRUE(std::isnan(inverseLerpClamped(2, 2, 2)));  // 0 / 0 passes the clamp
}

TEST(MathHelpers, LerpColorTruncatesAndWrapsEachChannel) {
  EXPECT_EQ(lerpColor(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(lerpColor(0xFFFFFFFFu, 0xFFFF00FFu, 1.0f), 0xFFFF00FFu);
  EXPECT_EQ(lerpColor(0x11223344u, 0x11223344u, 0.3f), 0x11223344u);
  EXPECT_EQ(lerpColor(0x00000000u, 0x000000FFu, 2.0f), 0x000000FEu);  // 510 keeps its low byte
  EXPECT_EQ(lerpColor(0x00001000u, 0x00000000u, 2.0f), 0x0000F000u);  // -16 keeps its low byte
  // A blend beyond the integer range, or NaN, converts as 0x80000000 did (the sanitizer build
  // catches an unchecked conversion).
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, 1e30f), 0x11000000u);
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, -1e30f), 0x11000000u);
  EXPECT_EQ(lerpColor(0x11000010u, 0x110000FFu, 9200000.0f), 0x11000000u);  // over 2^31
  EXPECT_EQ(lerpColor(0xFF0000FFu, 0xFF000000u, std::nanf("")), 0x00000000u);
}

TEST(MathHelpers, EveryCurveAtAQuarter) {
  const float expected[9] = {0.25f,      0.0625f,    0.4375f, 0.3826834f, 0.0761205f,
                             0.1464466f, 0.7071068f, 0.5f,    0.75f};
  for (int curve = 0; curve < 9; ++curve) {
    Vec3 v = interpolateVector({0, 0, 0}, {1, 2, -4}, 0.25f, curve);
    EXPECT_NEAR(v.x, expected[curve], 1e-6f) << curve;
    EXPECT_NEAR(v.y, 2 * expected[curve], 2e-6f) << curve;
    EXPECT_NEAR(v.z, -4 * expected[curve], 4e-6f) << curve;
  }
}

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
  for (const auto& w : wraps) EXPECT_EQ(wrapAngle(w.angle), w.wrapped) << w.angle;
  EXPECT_NEAR(wrapAngle(0.5f + 3 * kTwoPi), 0.5f, 1e-5f);
  for (float huge : {1e30f, -3e38f, 3e38f}) {
    float w = wrapAngle(huge);
    EXPECT_TRUE(w >= 0.0f && w < kTwoPi) << huge << " -> " << w;
  }

  EXPECT_EQ(nearestTurn(1.0f, 0.5f), 1.0f);
  EXPECT_EQ(nearestTurn(7.0f, 0.5f), 7.0f - kTwoPi);
  EXPECT_EQ(nearestTurn(-6.0f, 0.5f), -6.0f + kTwoPi);
  EXPECT_NEAR(nearestTurn(0.5f + 5 * kTwoPi, 0.2f), 0.5f, 1e-5f);
  EXPECT_NEAR(nearestTurn(-0.5f, 4 * kTwoPi), 4 * kTwoPi - 0.5f, 1e-5f);
  for (float huge : {1e30f, -3e38f}) EXPECT_LE(std::abs(nearestTurn(huge, 1.0f) - 1.0f), kPi) << huge;
}

TEST(MathHelpers, RaysLeaveTheRectangleThroughTheEdgeTheyCross) {
  const struct {
    Vec3 from;
    float angle;
    Vec3 edge;
  } rays[] = {
      {{0, 0, 0}, 0.0f, {400, 0, 0}},
      {{0, 0, 0}, kPi / 2, {0, 300, 0}},
      {{0, 0, 0}, kPi, {-400, 0, 0}},
      {{0, 0, 0}, -kPi / 2, {0, -300, 0}},
      {{0, 0, 0}, 3 * kPi / 2, {0, -300, 0}},    // brought into [-pi, pi] first
      {{0, 0, 0}, kPi / 4, {300, 300, 0}},       // the top edge: the corner lies at 36.9 degrees
      {{100, -100, 0}, 0.0f, {300, 0, 0}},       // from a point off the centre
      {{100, -100, 0}, kPi, {-500, 0, 0}},
      {{390, 0, 0}, kPi / 2, {0, 300, 0}},
  };
  for (const auto& r : rays) {
    Vec3 v = rayToRectEdge(r.from, r.angle, -400, 300, 400, -300);
    EXPECT_NEAR(v.x, r.edge.x, 1e-3f) << r.angle;
    EXPECT_NEAR(v.y, r.edge.y, 1e-3f) << r.angle;
    EXPECT_EQ(v.z, 0.0f);
  }
}

}  // namespace

TEST(MathHelpers, RectanglesAreFilledOrOutlinedWithTheIdentityWorld) {
  TestEngine engine(kWindowedConfig);
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->setTransform(plat::gfx::TransformType::World, plat::math::translation(300, 0, 0));  // not used
  Context scene;
  drawFrame(scene, 0xFF000000);
  scene.pCamera->render();  // the default camera's view
  device->beginScene();
  fillRect({-20, 10, 20, -10}, 0xFF00FF00);
  drawRectOutlineF({59.5f, 19.5f, 100.5f, -20.5f}, 0xFFFF00FF);  // through pixel centres
  device->endScene();
  Picture p = readBackBuffer();
  EXPECT_PIXEL(p, column(-20), row(10), 0xFF00FF00u);
  EXPECT_PIXEL(p, column(19), row(-9), 0xFF00FF00u);
  EXPECT_PIXEL(p, column(-21), row(0), 0xFF000000u);
  EXPECT_PIXEL(p, column(20), row(0), 0xFF000000u);
  EXPECT_PIXEL(p, column(0), row(11), 0xFF000000u);
  EXPECT_PIXEL(p, column(80), row(20), 0xFFFF00FFu);    // the top edge
  EXPECT_PIXEL(p, column(59), row(0), 0xFFFF00FFu);     // the left edge
  EXPECT_PIXEL(p, column(100), row(-10), 0xFFFF00FFu);  // the right edge
  EXPECT_PIXEL(p, column(80), row(-20), 0xFFFF00FFu);   // the bottom edge
  EXPECT_PIXEL(p, column(80), row(0), 0xFF000000u);     // an outline only
  EXPECT_PIXEL(p, column(80), row(22), 0xFF000000u);
}
