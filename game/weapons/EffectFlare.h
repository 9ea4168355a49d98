// A flash that flickers and shrinks to nothing over 1/rate seconds: a muzzle or impact flare.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class EffectFlare : public Renderable {
 public:
  // Up to size 2 the frame of "flareSmall" at that size, else the big flare at half the size.
  EffectFlare(float x, float y, float z, uint32_t colour, float size, double rate, int frame);

  void tick(double time, double dt) override;

  float progress = 0.0f;
  float size;  // the scale before the flicker
  double rate;
};
