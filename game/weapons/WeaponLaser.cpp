#include "game/weapons/WeaponLaser.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponLaser, Weapon, Hashed, &RuntimeClass::make<WeaponLaser>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponLaser_fire, 3, WeaponLaser, &Weapon::local_fire, AsVector2);
KIV_RPC_CLASS(RPC_WeaponLaser_setPowerLevel, 3, WeaponLaser, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponLaser_fire);
KIV_REGISTER_RPC(RPC_WeaponLaser_setPowerLevel);

WeaponLaser::WeaponLaser() : Weapon(2, 0.35, 0.175f) {}
