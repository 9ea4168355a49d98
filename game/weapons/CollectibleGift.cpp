#include "game/weapons/CollectibleGift.h"

#include <algorithm>

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/Weapon.h"

KIV_REGISTER_CLASS(CollectibleGift, Collectible, Hashed, &RuntimeClass::make<CollectibleGift>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleGift_construct, 3, CollectibleGift, &CollectibleGift::local_construct,
                      int32_t, AsVector2);
KIV_REGISTER_RPC(RPC_CollectibleGift_construct);

bool RPC_CollectibleGift_construct::isAcceptable(uint32_t) const {
  return Weapon::isValidType(std::get<0>(args));
}

CollectibleGift::CollectibleGift() = default;

void CollectibleGift::construct(int32_t type, const Vec3& at) {
  RPC_CollectibleGift_construct(this, type, AsVector2{at}).issue();
}

void CollectibleGift::local_construct(int32_t type, const Vec3& at) {
  weaponType = type;
  setPosition(at.x, at.y, at.z);
  velocity = Vec3{0.0f, -FALL_SPEED, 0.0f};
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectibleGift::local_onCollect(TargetArea* area) {
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
  PlayerInfo* collector = collectorOf(area);
  auto* ship = collector != nullptr ? static_cast<PlayerObject*>(collector->ship.get()) : nullptr;
  Weapon* current = ship != nullptr ? ship->getWeapon() : nullptr;
  if (ship != nullptr) {
    int32_t level = current != nullptr ? std::max(0, current->powerLevel) : 0;
    int32_t oldType = current != nullptr ? current->type : Weapon::NO_TYPE;
    bool wasTop = level >= TOP_LEVEL;
    if (oldType == weaponType) level = std::min(TOP_LEVEL, level + 1);
    ship->installWeapon(weaponType, level);
    collector->giveBonus(5, weaponType);
    if (level == TOP_LEVEL && (!wasTop || oldType != weaponType)) collector->giveBonus(4, 0);
  }
  Collectible::local_onCollect(area);
}

void CollectibleGift::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t type = weaponType;
  packet.doInt(type);
  if (packet.isWriting) return;
  if (!Weapon::isValidType(type)) packet.markFailed();
  if (!packet.hasFailed()) weaponType = type;
}
