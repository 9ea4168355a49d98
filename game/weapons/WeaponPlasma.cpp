/*
 * Sets up a continuous weapon with a single beam straight ahead. The power level picks a row of
 * kRows, and rebuildBeams makes its beam through makeBand.
 */
#include "game/weapons/WeaponPlasma.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/weapons/BulletPlasma.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponPlasma, WeaponContinuous, Hashed, &RuntimeClass::make<WeaponPlasma>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponPlasma_setPowerLevel, 3, WeaponPlasma, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponPlasma_setPowerLevel);

namespace {

using Beam = WeaponPlasma::Beam;
using BeamRow = WeaponPlasma::BeamRow;

constexpr BeamRow ahead(int32_t damage, float strength) {
  return {1, {Beam{false, 0.0f, 20.0f, 0, damage, strength}}};
}

// Damage rises by 100 a row from the fifth to the eleventh, then by 200 to 1600.
constexpr BeamRow kRows[Volley::ROWS] = {
    ahead(200, 0.3f),  ahead(400, 0.4f),   ahead(550, 0.5f),  ahead(700, 0.6f),
    ahead(800, 0.7f),  ahead(900, 0.75f),  ahead(1000, 0.8f), ahead(1100, 0.85f),
    ahead(1200, 0.9f), ahead(1300, 0.95f), ahead(1400, 1.0f), ahead(1600, 1.25f),
};

BulletContinuous* makeBand() {
  return new BulletPlasma();
}

}  // namespace

WeaponPlasma::WeaponPlasma() : WeaponContinuous(5, 0.2, 0.13f) {}

// The lean unit can be 0 because the beam in every row has turn 0.
void WeaponPlasma::local_setPowerLevel(int32_t level) {
  rebuildBeams(level, kRows, &makeBand, 0.0f, kPi / 8.0f);
}
