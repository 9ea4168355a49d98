#include "game/weapons/WeaponGatling.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponGatling, Weapon, Hashed, &RuntimeClass::make<WeaponGatling>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponGatling_fire, 3, WeaponGatling, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponGatling_fire);

WeaponGatling::WeaponGatling() : Weapon(3, 0.095, 0.05f) {}

void WeaponGatling::serialize(Packet& packet) {
  Weapon::serialize(packet);
  packet.doInt(shotCounter);
}
