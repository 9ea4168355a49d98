// One glint of a shower: it eases out along its path, spinning, and shrinks away over 1/rate seconds.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectGlint : public Renderable {
 public:
  EffectGlint(float x, float y, float z, float distance, float direction, double rate);

  void tick(double time, double dt) override;

  Vec3 start;
  Vec3 end;
  double rate;
  float spin;  // radians
};
