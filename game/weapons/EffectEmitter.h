// A burst of puffs fanned out from one point: each puff flies its own distance in its own
// direction of the fan, easing out, and shows the frames of a texture in turn. A local container
// that dies when its last puff has.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class Texture;

class EffectEmitter : public KivBase {
 public:
  // Puffs live 1/rate seconds, rate drawn from [rateMin, rateMax); a count of 0 makes none.
  EffectEmitter(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
                double rateMin, double rateMax, float sizeMin, float sizeMax, uint32_t colour,
                Texture* texture);

  void tick(double time, double dt) override;

  // One particle's share of a fan: a direction within angle +- spread / 2 and a distance in
  // [dMin, dMax), shortened towards the edges of a fan narrower than a full turn. Two draws of the
  // run-time library's generator.
  struct Fan {
    float direction, distance;
  };
  static Fan drawFan(float dMin, float dMax, float angle, float spread);
  // r: the run-time library's generator over [0, 1).
  static float draw();
};
