/*
 * Sets up a continuous weapon whose bolts come from a table of beam rows. Setting the power level
 * passes kRows to rebuildBeams together with makeBolt and two angles, π/32 as the unit of lean and
 * π/16 as the sector searched.
 */
#include "game/weapons/WeaponLightning.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/weapons/BulletLightning.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponLightning, WeaponContinuous, Hashed, &RuntimeClass::make<WeaponLightning>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponLightning_setPowerLevel, 3, WeaponLightning, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponLightning_setPowerLevel);

namespace {

using Beam = WeaponLightning::Beam;
using BeamRow = WeaponLightning::BeamRow;

constexpr BeamRow single(int32_t damage, float strength) {
  return {1, {Beam{false, 0.0f, 20.0f, 0, damage, strength}}};
}
// Leaning π/32 outward each.
constexpr BeamRow pair(int32_t damage, float strength) {
  return {1, {Beam{true, 10.0f, 10.0f, 1, damage, strength}}};
}

// The seventh row trades one bolt of 390 for two of 245, 490 together, and strength starts again
// from 0.6. The last row spells out its beams, since it alone mixes a single bolt with a pair.
constexpr BeamRow kRows[Volley::ROWS] = {
    single(40, 0.5f),  single(90, 0.6f),
    single(150, 0.7f), single(220, 0.8f),
    single(300, 0.9f), single(390, 1.0f),
    pair(245, 0.6f),   pair(300, 0.7f),
    pair(360, 0.8f),   pair(425, 0.9f),
    pair(495, 1.0f),   {2, {Beam{false, 0.0f, 20.0f, 0, 500, 1.0f}, Beam{true, 18.0f, -15.0f, 1, 500, 1.0f}}},
};

BulletContinuous* makeBolt() {
  return new BulletLightning();
}

}  // namespace

WeaponLightning::WeaponLightning() : WeaponContinuous(4, 0.2, 0.085f) {}

void WeaponLightning::local_setPowerLevel(int32_t level) {
  rebuildBeams(level, kRows, &makeBolt, kPi / 32.0f, kPi / 16.0f);
}
