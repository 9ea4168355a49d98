#include "game/weapons/Weapon.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/weapons/WeaponDefault.h"
#include "game/weapons/WeaponFork.h"
#include "game/weapons/WeaponGatling.h"
#include "game/weapons/WeaponLaser.h"
#include "game/weapons/WeaponLightning.h"
#include "game/weapons/WeaponNeutron.h"
#include "game/weapons/WeaponPlasma.h"

KIV_REGISTER_CLASS(Weapon, GameObject, Hashed, &RuntimeClass::make<Weapon>);

KIV_RPC_CLASS(RPC_Weapon_construct, 3, Weapon, &Weapon::local_construct, PlayerInfo*);
KIV_RPC_CLASS(RPC_Weapon_fire, 3, Weapon, &Weapon::local_fire, AsVector2);
KIV_RPC_CLASS(RPC_Weapon_setPowerLevel, 3, Weapon, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_Weapon_construct);
KIV_REGISTER_RPC(RPC_Weapon_fire);
KIV_REGISTER_RPC(RPC_Weapon_setPowerLevel);

Weapon::Weapon() = default;

Weapon::Weapon(int32_t weaponType, double hold, float shotCost)
    : type(weaponType), holdInterval(hold), cost(shotCost) {}

Weapon* Weapon::createByType(int weaponType) {
  switch (weaponType) {
    case 0:
      return new WeaponDefault();
    case 1:
      return new WeaponNeutron();
    case 2:
      return new WeaponLaser();
    case 3:
      return new WeaponGatling();
    case 4:
      return new WeaponLightning();
    case 5:
      return new WeaponPlasma();
    case 6:
      return new WeaponFork();
    default:
      KIV_ERROR("Unknown weapon type.");
  }
}

void Weapon::serialize(Packet& packet) {
  GameObject::serialize(packet);
  packet.doInt(powerLevel);
  packet.doFloat(cost);
}

void Weapon::shoot() {
  auto* ship = static_cast<PlayerObject*>(getOwner()->ship.get());
  if (ship != nullptr) fire(ship->position);
}

void Weapon::construct(PlayerInfo* newOwner) {
  RPC_Weapon_construct(this, newOwner).issue();
}

void Weapon::fire(const Vec3& position) {
  RPC_Weapon_fire(this, AsVector2{position}).issue();
}

void Weapon::setPowerLevel(int32_t level) {
  RPC_Weapon_setPowerLevel(this, level).issue();
}

void Weapon::local_construct(PlayerInfo* newOwner) {
  setOwner(newOwner);
  setPowerLevel(0);
}

void Weapon::local_setPowerLevel(int32_t level) {
  powerLevel = level;
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isServer) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  // A local game keeps the level with its savegames.
  if (level > 0 && role->gameType == NetRole::GAME_LOCAL && ProfileManager::running != nullptr)
    ProfileManager::running->getCurrent().keptWeaponPower = level;
}
