// A burst of smoke puffs: an emitter with the texture "smoke".
#pragma once

#include "game/weapons/EffectEmitter.h"

class EffectSmoke : public EffectEmitter {
 public:
  EffectSmoke(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
              double rateMin, double rateMax, float sizeMin, float sizeMax, uint32_t colour);
};
