// A streak of dark matter falling into a black hole.
#pragma once

#include "game/weapons/EffectEnergyPull.h"

class EffectBlackHoleParticle : public EffectEnergyPull {
 public:
  EffectBlackHoleParticle(const Vec3& centre, float distance, float angle);
};
