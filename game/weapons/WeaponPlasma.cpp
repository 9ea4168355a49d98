#include "game/weapons/WeaponPlasma.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponPlasma, WeaponContinuous, Hashed, &RuntimeClass::make<WeaponPlasma>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponPlasma_setPowerLevel, 3, WeaponPlasma, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponPlasma_setPowerLevel);

WeaponPlasma::WeaponPlasma() : WeaponContinuous(5, 0.2, 0.13f) {}
