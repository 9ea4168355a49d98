/*
 * Configures BulletContinuous for lightning, handing over makeBolt as a function so that the base
 * can build the beam only where it is drawn.
 */
#include "game/weapons/BulletLightning.h"

#include "game/weapons/EffectLightning.h"

KIV_REGISTER_CLASS(BulletLightning, BulletContinuous, Hashed, &RuntimeClass::make<BulletLightning>);

namespace {

EffectBeam* makeBolt() {
  return new EffectLightning();
}

}  // namespace

BulletLightning::BulletLightning()
    : BulletContinuous(10, 4, "lightningMiss", "lightningHit", &makeBolt, "flareSmall:1", 0xFFFFFFFF) {}
