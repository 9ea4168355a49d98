// A flight along a Bezier path, at constant speed along its length (or in a given time); the
// heading follows the direction of the curve.
#pragma once

#include "game/core/BezierPath.h"
#include "game/core/NavCommandGoto.h"

class NavGotoBezier : public NavCommandGoto {
  KIV_DECLARE_CLASS()

 public:
  NavGotoBezier();

  void tick(double time, double frameTime) override;
  void render() override;
  void serialize(Packet& packet) override;

  // Some callers pass a third flag; it changes nothing and does not travel.
  void addPoint(const plat::math::Vec3& point, const plat::math::Vec3& tangent, bool flag = false);
  void local_addPoint(const plat::math::Vec3& point, const plat::math::Vec3& tangent);

  BezierPath path;
};
