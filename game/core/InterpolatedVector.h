// Three components that move together from a start vector to a target along one easing curve,
// with one speed and one progress.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class InterpolatedVector : public KivBase {
 public:
  InterpolatedVector(int type, float speed, bool clamp);

  // Only the vector moves: no children, no timed state.
  void tick(double time, double frameTime) override;
  void serialize(Packet& packet) override;

  // A move from the current vector at the present speed.
  void setTarget(const plat::math::Vec3& v);
  void setValue(const plat::math::Vec3& v);

  plat::math::Vec3 value;
  float speed;
  int32_t type;
  bool bClamp;
  plat::math::Vec3 start;
  plat::math::Vec3 target;
  float progress = 0.0f;
};
