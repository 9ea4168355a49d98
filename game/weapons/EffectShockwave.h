// An expanding ring: it grows from nothing to its radius over 1/rate seconds, fading as it goes, as
// a filled disc until its progress passes `thinning` and as a ring that thins to nothing after.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class QuadAnnulus;

class EffectShockwave : public Renderable {
 public:
  // 64 segments above the lowest detail level, else 32.
  EffectShockwave(float x, float y, float z, uint32_t colour, float radius, double thinning, double rate);

  void tick(double time, double dt) override;
  QuadAnnulus* ring() const;

  float radius;
  double thinning;  // the progress at which the hole opens
  double rate;
};
