/*
 * Turns a press of the super-weapon control into a launch call. The server's tick checks the ship,
 * the control and the stock, takes one missile off and calls fire, which settles mine or missile
 * before issuing the call. What is then created is left to local_fire, which a derived class
 * overrides.
 */
#include "game/weapons/SuperWeapon.h"

#include "engine/core/RpcCall.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(SuperWeapon, GameObject, Hashed, &RuntimeClass::make<SuperWeapon>);

KIV_RPC_CLASS(RPC_SuperWeapon_construct, 3, SuperWeapon, &SuperWeapon::local_construct, PlayerInfo*);
KIV_RPC_CLASS(RPC_SuperWeapon_fire, 3, SuperWeapon, &SuperWeapon::local_fire, AsVector2, bool);
KIV_REGISTER_RPC(RPC_SuperWeapon_construct);
KIV_REGISTER_RPC(RPC_SuperWeapon_fire);

SuperWeapon::SuperWeapon() = default;

void SuperWeapon::tick(double time, double dt) {
  KivBase::tick(time, dt);
  enemysupport::onServer([this] {
    PlayerInfo* player = findOwner();
    auto* ship = player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
    // The null test must stay first, as the later ones use the ship; a ship also implies a player,
    // so player needs no test of its own.
    if (ship == nullptr || !ship->canFire(true) || !player->missilePressed || player->missiles <= 0) return;
    player->setSuperWeaponCount(player->missiles - 1);
    fire(ship->position);
  });
}

void SuperWeapon::construct(PlayerInfo* newOwner) {
  RPC_SuperWeapon_construct(this, newOwner).issue();
}

// From the point as the clients receive it, so that the server's missile flies as theirs does.
void SuperWeapon::fire(const Vec3& position) {
  RPC_SuperWeapon_fire(this, AsVector2{Navigator::asSent(position)}, laysMine()).issue();
}

void SuperWeapon::local_construct(PlayerInfo* newOwner) {
  setOwner(newOwner);
}
