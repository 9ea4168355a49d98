/*
 * Counts down the shield's remaining time and shapes the ring from it. construct issues an RPC
 * whose local half stores the owner and the duration. From then on tick counts down on each
 * machine; the server only sets bDead at zero, while a client computes the radii and follows the
 * ship.
 */
#include "game/weapons/SpawnShield.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadAnnulus.h"
#include "engine/net/NetRole.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/SavedSettings.h"

KIV_REGISTER_CLASS(SpawnShield, SpaceshipAddon, Hashed, &RuntimeClass::make<SpawnShield>);

KIV_RPC_CLASS(RPC_SpawnShield_construct, 3, SpawnShield, &SpawnShield::local_construct, PlayerInfo*, AsHalf);
KIV_REGISTER_RPC(RPC_SpawnShield_construct);

namespace {

// At pi/8 s before the end cos(8r) is -1 and a is 0, where both formulas in tick give the radii 50
// and 0, so the pulse passes into the burst without a jump.
constexpr float kBurstTime = kPi / 8.0f;

void setRing(QuadAnnulus* ring, const std::string& skinName) {
  ring->setSkin(kiv->pResourceManager->get<Quad>(skinName), 6.0f);
}

}  // namespace

SpawnShield::SpawnShield() {
  bProtecting = true;
  SavedSettings* settings = SavedSettings::running;
  auto* annulus = new QuadAnnulus(settings != nullptr && settings->detailLevel > 0 ? 64 : 32);
  setRing(annulus, "ring:0");
  setSkin(annulus);
  bOwnsSkin = true;
}

// The cast relies on the skin staying the annulus that the constructor set.
QuadAnnulus* SpawnShield::ring() const {
  return static_cast<QuadAnnulus*>(skin);
}

void SpawnShield::construct(PlayerInfo* newOwner, double duration) {
  RPC_SpawnShield_construct(this, newOwner, AsHalf{duration}).issue();
}

void SpawnShield::local_construct(PlayerInfo* newOwner, double duration) {
  SpaceshipAddon::local_construct(newOwner);
  remaining = duration;
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) bNoRender = true;
}

void SpawnShield::netPostReplicate() {
  PlayerInfo* player = findOwner();
  // Replaces the constructor's ring:0 once the owner is known; player number 2 gets ring:2.
  if (player != nullptr) setRing(ring(), Kiv::format("ring:%d", player->playerNumber));
}

void SpawnShield::serialize(Packet& packet) {
  GameObject::serialize(packet);
  // Follows the base class's fields, an order both ends must share.
  packet.doDoubleAsHalf(remaining);
}

void SpawnShield::tick(double, double dt) {
  remaining -= dt;
  // Held at zero because a client can tick on until the server's removal arrives, and converting a
  // negative r to uint32_t below would be undefined.
  if (remaining < 0.0) remaining = 0.0;
  NetRole* role = currentNetRole;
  if (role == nullptr) return;
  if (role->isServer) {
    if (remaining <= 0.0) bDead = true;
    return;
  }
  auto r = static_cast<float>(remaining);
  // a swings between 0 and 1, once every pi/4 seconds.
  float a = (std::cos(8.0f * r) + 1.0f) / 2.0f;
  if (r > kBurstTime) {
    ring()->setRadii((a + 1.0f) * 50.0f, 25.0f * a);
  } else {
    // As r falls from pi/8 to 0, a climbs from 0 to 1 and the radii grow to 850 and 400.
    ring()->setRadii(800.0f * a + 50.0f, 400.0f * a);
    // Scales pi/8 to 255, so the ring fades out as it bursts: r = 0.2 gives 129.
    auto alpha = static_cast<uint32_t>(r * 649.3522f);
    colour = (colour & 0x00FFFFFF) | (alpha << 24);
  }
  PlayerInfo* player = findOwner();
  auto* ship = player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
  if (ship != nullptr) setPosition(ship->position.x, ship->position.y, ship->position.z);
}
