// A burst of neutron particles fanned out from one point, each spiralling out along its path. A
// local container that dies when its last particle has.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class EffectParticleBurst : public KivBase {
 public:
  // Particles live 1/rate seconds; a count of 0 makes none.
  EffectParticleBurst(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
                      double rate, uint32_t colour);

  void tick(double time, double dt) override;
};
