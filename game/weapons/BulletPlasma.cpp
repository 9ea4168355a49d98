/*
 * Configures BulletContinuous for plasma; the base calls makeBand where a beam is drawn and owns
 * the result.
 */
#include "game/weapons/BulletPlasma.h"

#include "game/weapons/EffectPlasma.h"

KIV_REGISTER_CLASS(BulletPlasma, BulletContinuous, Hashed, &RuntimeClass::make<BulletPlasma>);

namespace {

EffectBeam* makeBand() {
  return new EffectPlasma();
}

}  // namespace

BulletPlasma::BulletPlasma()
    : BulletContinuous(100, 8, "plasmaMiss", "plasmaHit", &makeBand, "flareSmall:0", 0xFFFF80FF) {}
