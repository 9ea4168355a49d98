#include "game/weapons/WeaponLightning.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponLightning, WeaponContinuous, Hashed, &RuntimeClass::make<WeaponLightning>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponLightning_setPowerLevel, 3, WeaponLightning, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponLightning_setPowerLevel);

WeaponLightning::WeaponLightning() : WeaponContinuous(4, 0.2, 0.085f) {}
