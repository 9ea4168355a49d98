#include "game/weapons/Weapon.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/Navigator.h"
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
KIV_RPC_CLASS_CHECKED(RPC_Weapon_setPowerLevel, 3, Weapon, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_Weapon_construct);
KIV_REGISTER_RPC(RPC_Weapon_fire);
KIV_REGISTER_RPC(RPC_Weapon_setPowerLevel);

// Levels are 0 and up; the -1 of a weapon not yet constructed is never sent.
bool RPC_Weapon_setPowerLevel::isAcceptable(uint32_t) const {
  return std::get<0>(args) >= 0;
}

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
      KIV_AT_LINE(147, KIV_ERROR("Unknown weapon type."));
  }
}

void Weapon::serialize(Packet& packet) {
  GameObject::serialize(packet);
  int32_t level = powerLevel;
  packet.doInt(level);
  packet.doFloat(cost);
  if (packet.isWriting || packet.hasFailed()) return;
  if (level < -1) {
    packet.markFailed();
    return;
  }
  powerLevel = level;
}

PlayerObject* Weapon::ownerShip() const {
  PlayerInfo* player = findOwner();
  return player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
}

void Weapon::kick(float distance, float rate) {
  if (PlayerObject* ship = ownerShip()) ship->setKickback(distance, rate);
}

void Weapon::tick(double time, double dt) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    decideShot(time, dt);
  }
  KivBase::tick(time, dt);
}

// A held control fires each time it has been held for the hold interval; a fresh press fires at
// once, at half the cost, when the last shot is at least the tap interval old, and is tried again
// on the next tick when it is not.
void Weapon::decideShot(double time, double dt) {
  float shotCost = cost;
  bool wasFiring = bFiring;
  bFiring = false;
  bool shot = false;
  PlayerInfo* player = findOwner();
  PlayerObject* ship = ownerShip();
  if (ship != nullptr && ship->canFire(false) && player->fire) {
    if (wasFiring) {
      heldTime += dt;
      bFiring = true;
      shot = heldTime >= holdInterval;
    } else if (lastShotTime + tapInterval <= time) {
      bFiring = true;
      shot = true;
      heldTime = 0.0;
      shotCost *= 0.5f;
    }
  }
  if (bFiring && !wasFiring)
    onStartFire();
  else if (wasFiring && !bFiring)
    onStopFire();
  if (!shot) return;
  ship->setBlaster(ship->blaster - shotCost);
  shoot();
  lastShotTime = time;
  heldTime = 0.0;
}

void Weapon::shoot() {
  auto* ship = static_cast<PlayerObject*>(getOwner()->ship.get());
  if (ship != nullptr) fire(ship->position);
}

void Weapon::construct(PlayerInfo* newOwner) {
  RPC_Weapon_construct(this, newOwner).issue();
}

// From the point as the clients receive it, so that the server's shots fly as theirs do.
void Weapon::fire(const Vec3& position) {
  RPC_Weapon_fire(this, AsVector2{Navigator::asSent(position)}).issue();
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
