/*
 * Checks the camera's geometry and its movement over time. Tests place a camera, call tick to work
 * out the eye point, then compare visible rectangles, screen-to-world points and device transforms
 * with hand-worked numbers. A CameraSequence adds a list of moves and a shake, which advance by
 * the time step given to tick.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraMoveTo.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/KivGraphics.h"
#include "support/GraphicsFixture.h"

using plat::math::Vec3;

namespace {

// Where the device puts a world point: logical pixels from the screen's bottom-left corner.
Vec3 worldToScreen(const Camera& camera, const Vec3& world) {
  plat::math::Mat4 view, projection;
  plat::gfx::Device* d = kiv->pKivGraphics->dxDevice.get();
  // render sets the view and projection on the device, from which they are read back; the cast is
  // there because render is not const.
  const_cast<Camera&>(camera).render();
  d->getTransform(plat::gfx::TransformType::View, &view);
  d->getTransform(plat::gfx::TransformType::Projection, &projection);
  Vec3 ndc = plat::math::transformCoord(world, plat::math::multiply(view, projection));
  float w = static_cast<float>(kiv->pKivGraphics->fovWidth),
        h = static_cast<float>(kiv->pKivGraphics->fovHeight);
  // Takes -1..1 to 0..w and 0..h: with a field 800 wide, x = 0 lands at 400. z keeps the world
  // depth.
  return {(ndc.x + 1) * w / 2, (ndc.y + 1) * h / 2, world.z};
}

}  // namespace

TEST(Camera, TheDefaultCameraSeesTheLogicalFieldAtDepthZero) {
  TestEngine engine(kWindowedConfig);
  Camera c;
  EXPECT_FLOAT_EQ(c.position.z, -400.0f);
  VisibleRect r = c.getVisibleRect(0);
  EXPECT_FLOAT_EQ(r.left, -400.0f);
  EXPECT_FLOAT_EQ(r.top, 300.0f);
  EXPECT_FLOAT_EQ(r.right, 400.0f);
  EXPECT_FLOAT_EQ(r.bottom, -300.0f);
  // This depth is 800 from the camera instead of 400, so the rectangle doubles.
  r = c.getVisibleRect(400);
  EXPECT_FLOAT_EQ(r.left, -800.0f);
  EXPECT_FLOAT_EQ(r.top, 600.0f);

  Vec3 corner = c.screen2world(0, 0, 0);
  EXPECT_FLOAT_EQ(corner.x, -400.0f);
  EXPECT_FLOAT_EQ(corner.y, -300.0f);
  corner = c.screen2world(800, 600, 0);
  EXPECT_FLOAT_EQ(corner.x, 400.0f);
  EXPECT_FLOAT_EQ(corner.y, 300.0f);

  c.position.x = 10.7f;
  c.tick(0, 0);
  EXPECT_FLOAT_EQ(c.eye.x, 10.5f);  // whole pixels plus the texel alignment
  EXPECT_FLOAT_EQ(c.eye.y, -0.5f);
}

// A screen point maps onto the target's depth, where the view shows the field one to one.
TEST(Camera, ScreenToWorldAndBackRoundTripsWhereverTheCameraLooks) {
  // With no texel alignment the eye is not shifted by half a pixel, which would exceed the
  // tolerance of 0.01.
  TestEngine engine("[KivGraphics]\r\nbFullScreen=No\r\ntexelAlignment.x=0\r\ntexelAlignment.y=0\r\n");
  // Each target lies 400 in front of its camera, the distance at which the field shows 800 by 600.
  const std::pair<Vec3, Vec3> views[] = {
      {{0, 0, -400}, {0, 0, 0}}, {{120, -35, -400}, {120, -35, 0}}, {{-50, 20, -300}, {-50, 20, 100}}};
  for (const auto& [position, target] : views) {
    Camera c;
    c.position = position;
    c.target = target;
    c.tick(0, 0);
    for (const auto& [x, y] :
         {std::pair{0.0f, 0.0f}, {800.0f, 600.0f}, {123.5f, 456.25f}, {400.0f, 300.0f}}) {
      Vec3 world = c.screen2world(x, y, target.z);
      Vec3 back = worldToScreen(c, world);
      EXPECT_NEAR(back.x, x, 1e-2) << x << ", " << y << " from " << position.x;
      EXPECT_NEAR(back.y, y, 1e-2) << x << ", " << y << " from " << position.x;
    }
  }
}

TEST(Camera, ASequenceBlendsItsMovesAndDropsTheSpentOnes) {
  TestEngine engine(kWindowedConfig);
  CameraSequence seq;
  seq.setPosition(0, 0, -400);
  auto* first = new CameraMoveTo(100, 0, -400);
  first->duration = 2.0;
  first->curve = 0;
  seq.addLast(first);
  // Two steps of 0.5 out of 2.0 give progress 0.5, and with curve 0 the position is halfway: 50.
  for (int i = 0; i < 2; ++i) seq.tick(0, 0.5);
  EXPECT_FLOAT_EQ(first->progress, 0.5f);
  EXPECT_FLOAT_EQ(seq.position.x, 50.0f);
  EXPECT_FLOAT_EQ(seq.eye.x, 50.5f);  // glides: no whole-pixel cut
  // The first two steps reach 2.0 in all; the third adds nothing.
  for (int i = 0; i < 3; ++i) seq.tick(0, 0.5);
  EXPECT_FLOAT_EQ(first->progress, 1.0f);
  EXPECT_FLOAT_EQ(first->elapsed, 2.0);  // nothing more once finished
  EXPECT_FLOAT_EQ(seq.position.x, 100.0f);

  auto* second = new CameraMoveTo(100, 60, -400);
  second->duration = 1.0;
  second->curve = 0;
  seq.addLast(second);
  // Starts from where the first move ended: y goes from 0 to 60, so it is 30 at half time.
  seq.tick(0, 0.5);
  EXPECT_FLOAT_EQ(seq.position.y, 30.0f);
  EXPECT_EQ(seq.firstChild(), first);
  seq.tick(0, 0.5);  // the second finishes: the first no longer matters
  EXPECT_EQ(seq.firstChild(), second);
  EXPECT_EQ(second->nextSibling(), nullptr);
  EXPECT_FLOAT_EQ(seq.position.x, 100.0f);
  EXPECT_FLOAT_EQ(seq.position.y, 60.0f);

  // Setting a position outright drops the moves still queued, so the next tick does not pull the
  // camera back.
  seq.setPosition(5, 6, -300);
  EXPECT_EQ(seq.firstChild(), nullptr);
  seq.tick(0, 0.1);
  EXPECT_FLOAT_EQ(seq.position.x, 5.0f);
}

TEST(Camera, AShakeRollsAndFadesToNothing) {
  TestEngine engine(kWindowedConfig);
  CameraSequence seq;
  seq.shake(0.1, 1.0);
  seq.tick(0, 0);
  EXPECT_NEAR(seq.roll, 0.1f, 1e-6);
  // The roll is cos(32t) * (1 - t) * 0.1, at t = 0.25 about -0.0109. Past t = 1 it is 0.
  seq.tick(0, 0.25);
  EXPECT_NEAR(seq.roll, std::cos(32 * 0.25) * 0.75 * 0.1, 1e-6);
  seq.tick(0, 1.0);
  EXPECT_FLOAT_EQ(seq.roll, 0.0f);
  seq.tick(0, 1.0);
  EXPECT_FLOAT_EQ(seq.roll, 0.0f);
}
