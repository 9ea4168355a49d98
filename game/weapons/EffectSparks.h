// A shower of sparks with a flash: the flash shrinks to nothing in a quarter of a second, the
// sparks shoot out along the fan and catch up with themselves; it dies with its last spark.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class EffectSparks : public Renderable {
 public:
  // A colour of 0: white sparks and an orange flash.
  EffectSparks(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
               uint32_t colour, double rate, float flashSize);

  void tick(double time, double dt) override;
  // The sparks, then the flash.
  void render() override;

  float flashSize;
};
