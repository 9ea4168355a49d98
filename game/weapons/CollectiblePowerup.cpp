/*
 * Drops a pickup that lifts the collector's current weapon by one power level. The authoritative
 * entry is construct, which issues the RPC that ends in local_construct, where the fall starts and
 * the wave's spawn count goes up. Each tick sinks the pickup, and on clients also picks the atom's
 * frame and keeps the halo with it. Collection runs through local_onCollect, which upgrades the
 * weapon, then plays the sound and counts the pickup.
 */
#include "game/weapons/CollectiblePowerup.h"

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/Weapon.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(CollectiblePowerup, Collectible, Hashed, &RuntimeClass::make<CollectiblePowerup>);

KIV_RPC_CLASS(RPC_CollectiblePowerup_construct, 3, CollectiblePowerup, &CollectiblePowerup::local_construct,
              AsVector2);
// Registered for the class numbering: collection travels as the pickup's own call.
KIV_RPC_CLASS(RPC_CollectiblePowerup_onCollect, 3, CollectiblePowerup, &CollectiblePowerup::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectiblePowerup_construct);
KIV_REGISTER_RPC(RPC_CollectiblePowerup_onCollect);

CollectiblePowerup::CollectiblePowerup()
    : atomFrames(kiv->pResourceManager->get<Texture>("atom")),
      phase(static_cast<float>(plat::sys::crtRand()) / 32768.0f) {
  setSkin(atomFrames->getSkin(0));
  halo.setSkin(kiv->pResourceManager->get<Skin>("circleBlur:1"));
}

void CollectiblePowerup::construct(const Vec3& at) {
  RPC_CollectiblePowerup_construct(this, AsVector2{Navigator::asSent(at)}).issue();
}

void CollectiblePowerup::local_construct(const Vec3& at) {
  dropFrom(at);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectiblePowerup::tick(double time, double dt) {
  Collectible::tick(time, dt);
  sink(dt);
  enemysupport::onClients([this, dt] {
    // nextFrame works on phase, which starts at a random point in [0, 1) so that pickups do not
    // animate in step.
    setSkin(atomFrames->getSkin(nextFrame(phase, dt, atomFrames)));
    if (auto* player = static_cast<PlayerInfo*>(meantFor.get())) {
      halo.colour = player->playerID2color();
      // The halo is a separate renderable, so it follows the atom only through this copy, made
      // after sink has moved the pickup.
      halo.setPosition(position.x, position.y, position.z);
    }
  });
}

void CollectiblePowerup::render() {
  if (meantFor.get() != nullptr) halo.render();
  Renderable::render();
}

void CollectiblePowerup::local_onCollect(TargetArea* area) {
  Collectible::local_onCollect(area);
  PlayerInfo* collector = collectorOf(area);
  // The collector, the ship or the weapon may each be null. The upgrade is then skipped, but the
  // sound and the count below still happen.
  auto* ship = collector != nullptr ? static_cast<PlayerObject*>(collector->ship.get()) : nullptr;
  Weapon* current = ship != nullptr ? ship->getWeapon() : nullptr;
  if (current != nullptr && Weapon::isValidType(current->type)) {
    // Read before installWeapon; the lines after it use this copy, not current.
    int32_t old = current->powerLevel;
    ship->installWeapon(current->type, old + 1);
    collector->giveBonus(6, old + 1);
    // Given only on the step from 19 to 20, so a weapon already at 20 does not earn it again.
    if (old == TOP_LEVEL - 1) collector->giveBonus(4, 0);
  }
  playSoundLocalAt(kiv->pResourceManager->get<Sound>("powerupWeaponSound"), position, 0.0f, 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
}

void CollectiblePowerup::serialize(Packet& packet) {
  Collectible::serialize(packet);
  packet.doVector2(velocity);
}
