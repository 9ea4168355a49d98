#include "game/weapons/SuperWeapon.h"

#include "engine/core/RpcCall.h"
#include "game/core/PlayerInfo.h"

KIV_REGISTER_CLASS(SuperWeapon, GameObject, Hashed, &RuntimeClass::make<SuperWeapon>);

KIV_RPC_CLASS(RPC_SuperWeapon_construct, 3, SuperWeapon, &SuperWeapon::local_construct, PlayerInfo*);
KIV_RPC_CLASS(RPC_SuperWeapon_fire, 3, SuperWeapon, &SuperWeapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_SuperWeapon_construct);
KIV_REGISTER_RPC(RPC_SuperWeapon_fire);

SuperWeapon::SuperWeapon() = default;

void SuperWeapon::construct(PlayerInfo* newOwner) {
  RPC_SuperWeapon_construct(this, newOwner).issue();
}

void SuperWeapon::fire(const Vec3& position) {
  RPC_SuperWeapon_fire(this, AsVector2{position}).issue();
}

void SuperWeapon::local_construct(PlayerInfo* newOwner) {
  setOwner(newOwner);
}
