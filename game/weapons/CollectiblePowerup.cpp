#include "game/weapons/CollectiblePowerup.h"

#include <algorithm>

#include "engine/core/RpcCall.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/Weapon.h"

KIV_REGISTER_CLASS(CollectiblePowerup, Collectible, Hashed, &RuntimeClass::make<CollectiblePowerup>);

KIV_RPC_CLASS(RPC_CollectiblePowerup_construct, 3, CollectiblePowerup, &CollectiblePowerup::local_construct,
              AsVector2);
KIV_REGISTER_RPC(RPC_CollectiblePowerup_construct);

CollectiblePowerup::CollectiblePowerup() = default;

void CollectiblePowerup::construct(const Vec3& at) {
  RPC_CollectiblePowerup_construct(this, AsVector2{at}).issue();
}

void CollectiblePowerup::local_construct(const Vec3& at) {
  setPosition(at.x, at.y, at.z);
  velocity = Vec3{0.0f, -FALL_SPEED, 0.0f};
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectiblePowerup::local_onCollect(TargetArea* area) {
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
  PlayerInfo* collector = collectorOf(area);
  auto* ship = collector != nullptr ? static_cast<PlayerObject*>(collector->ship.get()) : nullptr;
  Weapon* current = ship != nullptr ? ship->getWeapon() : nullptr;
  if (current != nullptr && Weapon::isValidType(current->type)) {
    int32_t old = std::max(0, current->powerLevel);
    int32_t level = std::min(TOP_LEVEL, old + 1);
    ship->installWeapon(current->type, level);
    collector->giveBonus(6, level);
    if (old == TOP_LEVEL - 1) collector->giveBonus(4, 0);
  }
  Collectible::local_onCollect(area);
}
