#include "game/weapons/WeaponNeutron.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponNeutron, Weapon, Hashed, &RuntimeClass::make<WeaponNeutron>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponNeutron_fire, 3, WeaponNeutron, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponNeutron_fire);

WeaponNeutron::WeaponNeutron() : Weapon(1, 0.35, 0.15f) {}
