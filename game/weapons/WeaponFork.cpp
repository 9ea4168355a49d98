#include "game/weapons/WeaponFork.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponFork, Weapon, Hashed, &RuntimeClass::make<WeaponFork>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponFork_fire, 3, WeaponFork, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponFork_fire);

WeaponFork::WeaponFork() : Weapon(6, 0.3, 0.125f) {}

void WeaponFork::serialize(Packet& packet) {
  Weapon::serialize(packet);
  packet.doInt(shotCounter);
}
