#include "game/weapons/SuperWeaponDefault.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(SuperWeaponDefault, SuperWeapon, Hashed, &RuntimeClass::make<SuperWeaponDefault>);

// Registered for the class numbering; launches travel as the super weapon's own call.
KIV_RPC_CLASS(RPC_SuperWeaponDefault_fire, 3, SuperWeaponDefault, &SuperWeapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_SuperWeaponDefault_fire);

SuperWeaponDefault::SuperWeaponDefault() = default;
