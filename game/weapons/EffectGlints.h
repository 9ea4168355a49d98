// A shower of glints fanned out from a point on a continuous beam. A local container that dies
// when its last glint has.
#pragma once

#include "engine/core/KivBase.h"

class EffectGlints : public KivBase {
 public:
  // Glints live 1/rate seconds; a count of 0 makes none.
  EffectGlints(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
               double rate);

  void tick(double time, double dt) override;
};
