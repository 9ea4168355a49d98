// A straight flight from where the navigator stands to a target, holding the heading it had at
// the start.
#pragma once

#include "game/core/NavCommandGoto.h"

class NavGotoLinear : public NavCommandGoto {
  KIV_DECLARE_CLASS()

 public:
  NavGotoLinear();

  void tick(double time, double frameTime) override;
  void render() override;
  void serialize(Packet& packet) override;

  void construct(float newSpeed, bool speedIsRate, const plat::math::Vec3& newTarget);
  void local_construct(float newSpeed, bool speedIsRate, const plat::math::Vec3& newTarget);

  plat::math::Vec3 start;   // the navigator's position at the start
  plat::math::Vec3 target;  // local coordinates, like the start
};
