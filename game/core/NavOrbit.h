// A flight along an arc around a centre, from where the navigator stands, through a given angle;
// the heading is the tangent of the arc.
#pragma once

#include "game/core/NavCommandGoto.h"

class NavOrbit : public NavCommandGoto {
  KIV_DECLARE_CLASS()

 public:
  NavOrbit();

  void tick(double time, double frameTime) override;
  void render() override;
  void serialize(Packet& packet) override;

  void construct(float newSpeed, bool speedIsRate, const plat::math::Vec3& newCentre, float newSweep,
                 bool clockwise);
  void local_construct(float newSpeed, bool speedIsRate, const plat::math::Vec3& newCentre, float newSweep,
                       bool clockwise);

  plat::math::Vec3 centre;
  float sweep = 0.0f;
  bool bClockwise = false;
  // Worked out at the start.
  float startAngle = 0.0f;
  float endAngle = 0.0f;
  float radius = 0.0f;
};
