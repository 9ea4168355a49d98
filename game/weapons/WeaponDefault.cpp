#include "game/weapons/WeaponDefault.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponDefault, Weapon, Hashed, &RuntimeClass::make<WeaponDefault>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponDefault_fire, 3, WeaponDefault, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponDefault_fire);

WeaponDefault::WeaponDefault() : Weapon(0, 0.25, 0.125f) {}
