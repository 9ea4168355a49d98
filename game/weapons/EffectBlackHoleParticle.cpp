/*
 * Keeps the whole motion of EffectEnergyPull and changes only the colour.
 */
#include "game/weapons/EffectBlackHoleParticle.h"

EffectBlackHoleParticle::EffectBlackHoleParticle(const Vec3& at, float newDistance, float newAngle)
    : EffectEnergyPull(at.x, at.y, at.z, newDistance, newAngle) {
  colour = 0x80000000;
}
