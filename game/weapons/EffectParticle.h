// One particle of a burst: it eases out along its path while circling around it ever wider, and
// shrinks to a speck before it dies after 1/rate seconds.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class EffectParticle : public Renderable {
 public:
  EffectParticle(float x, float y, float z, float distance, float direction, double rate, uint32_t colour);

  void tick(double time, double dt) override;

  Vec3 start;
  Vec3 end;
  double rate;
  float swirl;  // radians
};
