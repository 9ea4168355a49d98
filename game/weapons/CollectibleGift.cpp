/*
 * Runs a gift that falls straight down and changes or strengthens the weapon of the ship that
 * collects it. It is drawn as two parts, the box as its own skin and the bow as a separate object
 * that tick keeps on the same frame and place. The weapon type is stored by local_construct or
 * serialize, and netPostReplicate turns it into the two colours. On collection the base gives any
 * points before the weapon is dealt with.
 */
#include "game/weapons/CollectibleGift.h"

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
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

KIV_REGISTER_CLASS(CollectibleGift, Collectible, Hashed, &RuntimeClass::make<CollectibleGift>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleGift_construct, 3, CollectibleGift, &CollectibleGift::local_construct,
                      int32_t, AsVector2);
// Registered for the class numbering: collection travels as the pickup's own call.
KIV_RPC_CLASS(RPC_CollectibleGift_onCollect, 3, CollectibleGift, &CollectibleGift::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectibleGift_construct);
KIV_REGISTER_RPC(RPC_CollectibleGift_onCollect);

bool RPC_CollectibleGift_construct::isAcceptable(uint32_t) const {
  // Checked before local_construct stores the type, which later picks the colours and the weapon
  // to install.
  return Weapon::isValidType(std::get<0>(args));
}

const CollectibleGift::Colours& CollectibleGift::coloursOf(int32_t type) {
  static constexpr Colours kColours[Weapon::TYPE_COUNT] = {
      {0xFFC00000, 0xFFFF4000}, {0xFF00C000, 0xFF80FF00}, {0xFFFF8000, 0xFFFFFF00}, {0xFF0040FF, 0xFF0080FF},
      {0xFF00C0C0, 0xFFC0FFFF}, {0xFFC000C0, 0xFFFF80FF}, {0xFF808080, 0xFF404040}};
  // The table has one pair for each weapon type, so a new type needs a row here.
  if (!Weapon::isValidType(type)) KIV_ERROR("Unknown type.");
  return kColours[type];
}

CollectibleGift::CollectibleGift()
    : boxFrames(kiv->pResourceManager->get<Texture>("giftbox")),
      bowFrames(kiv->pResourceManager->get<Texture>("giftbow")),
      phase(static_cast<float>(plat::sys::crtRand()) / 32768.0f) {
  setSkin(boxFrames->getSkin(0));
}

void CollectibleGift::construct(int32_t type, const Vec3& at) {
  RPC_CollectibleGift_construct(this, type, AsVector2{Navigator::asSent(at)}).issue();
}

void CollectibleGift::local_construct(int32_t type, const Vec3& at) {
  weaponType = type;
  // The speed given here stays as it is: sink applies no gravity and nothing bounces, so no later
  // call has to correct the flight.
  dropFrom(at);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectibleGift::netPostReplicate() {
  // A client may hear of a gift before its construction; its colours wait for the type.
  if (!Weapon::isValidType(weaponType) && enemysupport::drawsHere()) return;
  const Colours& c = coloursOf(weaponType);
  colour = c.box;
  bow.colour = c.bow;
}

void CollectibleGift::tick(double time, double dt) {
  Collectible::tick(time, dt);
  // Moved before the client part, so the bow is set to this tick's place and does not trail the
  // box.
  sink(dt);
  enemysupport::onClients([this, dt] {
    // One frame serves both parts. It is worked out from the box's skins, so the bow's texture
    // needs a skin for each frame used.
    int frame = nextFrame(phase, dt, boxFrames);
    setSkin(boxFrames->getSkin(frame));
    bow.setSkin(bowFrames->getSkin(frame));
    bow.setPosition(position.x, position.y, position.z);
  });
}

void CollectibleGift::render() {
  Renderable::render();
  // Drawn second, so that the bow lies over the box.
  bow.render();
}

void CollectibleGift::local_onCollect(TargetArea* area) {
  Collectible::local_onCollect(area);
  PlayerInfo* collector = collectorOf(area);
  auto* ship = collector != nullptr ? static_cast<PlayerObject*>(collector->ship.get()) : nullptr;
  // The collector may have no ship, or the ship no weapon; then there is no weapon and no bonus,
  // but the sound and the wave's count still follow.
  Weapon* current = ship != nullptr ? ship->getWeapon() : nullptr;
  if (current != nullptr) {
    // The level carries over to another weapon, so a gift at the top level also gives the top bonus.
    int32_t level = current->powerLevel + (current->type == weaponType ? 1 : 0);
    // With a weapon at level 2, a gift of the same type installs level 3 and one of another type
    // installs level 2. The level was worked out beforehand because this call changes the ship's
    // weapon.
    ship->installWeapon(weaponType, level);
    collector->giveBonus(5, weaponType);
    if (level == TOP_LEVEL) collector->giveBonus(4, 0);
  }
  playSoundLocalAt(kiv->pResourceManager->get<Sound>("switchWeaponSound"), position, 0.0f, 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
}

void CollectibleGift::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t type = weaponType;
  packet.doInt(type);
  packet.doVector2(velocity);
  if (packet.isWriting) return;
  // An unknown weapon type fails the packet and leaves weaponType unchanged.
  if (!Weapon::isValidType(type)) packet.markFailed();
  if (!packet.hasFailed()) weaponType = type;
}
