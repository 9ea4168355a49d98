// The view of a context: the device's view transform from an eye, a target and a roll, and the
// world rectangle visible at a depth. The default camera looks along +z from fovWidth / 2 before
// z = 0, where it sees exactly the logical field, origin at the centre, y up.
#pragma once

#include "engine/core/KivBase.h"
#include "platform/Math.h"

struct VisibleRect {
  float left, top, right, bottom;  // y up: top > bottom
};

class Camera : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Camera();
  ~Camera() override;

  // Neither ticks nor renders children.
  void tick(double time, double dt) override;
  void render() override;
  // Called by the owning context after its contents ticked.
  virtual void afterTick(double time, double dt);

  // From the stored position and target, not the aligned ones.
  VisibleRect getVisibleRect(float z) const;
  // A point in logical pixels from the screen's bottom-left corner, at depth z.
  plat::math::Vec3 screen2world(float x, float y, float z) const;

  plat::math::Vec3 position;
  plat::math::Vec3 eye;
  plat::math::Vec3 target{0, 0, 0};
  plat::math::Vec3 lookAt;
  float roll = 0.0f;
};
