// A burst of explosion puffs: an emitter with the texture "explosion".
#pragma once

#include "game/weapons/EffectEmitter.h"

class EffectExplosion : public EffectEmitter {
 public:
  EffectExplosion(int count, float x, float y, float z, float dMin, float dMax, float angle, float spread,
                  double rateMin, double rateMax, float sizeMin, float sizeMax, uint32_t colour);
};
