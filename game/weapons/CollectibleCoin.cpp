/*
 * Runs a coin from its jump to its collection, with the type deciding points, colour and size.
 * local_construct stores the type and starts the flight, and netPostReplicate then looks up the
 * values that the type stands for. In each tick the base tests for a collector, the coin falls,
 * and the server turns it back at the edges and sends the result. The clients only add the spin.
 */
#include "game/weapons/CollectibleCoin.h"

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(CollectibleCoin, Collectible, Hashed, &RuntimeClass::make<CollectibleCoin>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleCoin_construct, 3, CollectibleCoin, &CollectibleCoin::local_construct,
                      int32_t, AsVector2);
KIV_RPC_CLASS(RPC_CollectibleCoin_bounce, 3, CollectibleCoin, &CollectibleCoin::local_bounce, AsVector2,
              AsVector2);
// Registered for the class numbering: collection travels as the pickup's own call.
KIV_RPC_CLASS(RPC_CollectibleCoin_onCollect, 3, CollectibleCoin, &CollectibleCoin::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectibleCoin_construct);
KIV_REGISTER_RPC(RPC_CollectibleCoin_bounce);
KIV_REGISTER_RPC(RPC_CollectibleCoin_onCollect);

bool RPC_CollectibleCoin_construct::isAcceptable(uint32_t) const {
  return CollectibleCoin::isValidType(std::get<0>(args));
}

const CollectibleCoin::Look& CollectibleCoin::lookOf(int32_t type) {
  static constexpr Look kLooks[KINDS] = {
      {100, 0xFFCE6504, 0.6f}, {1000, 0xFFC0C0C0, 0.8f}, {10000, 0xFFFAD156, 1.0f}};
  // The type indexes the table, so it is checked first.
  if (!isValidType(type)) KIV_ERROR("Unknown type.");
  return kLooks[type];
}

// The starting phase comes from the machine's own random numbers, not the shared ones: it affects
// only the look, and a draw from the shared ones here would shift later draws.
CollectibleCoin::CollectibleCoin()
    : coinFrames(kiv->pResourceManager->get<Texture>("coin")),
      phase(static_cast<float>(plat::sys::crtRand()) / 32768.0f) {
  gravity = Vec3{0.0f, -256.0f, 0.0f};
  setSkin(coinFrames->getSkin(0));
}

void CollectibleCoin::construct(int32_t type, const Vec3& at) {
  RPC_CollectibleCoin_construct(this, type, AsVector2{Navigator::asSent(at)}).issue();
}

void CollectibleCoin::bounce(const Vec3& at, const Vec3& newVelocity) {
  RPC_CollectibleCoin_bounce(this, AsVector2{Navigator::asSent(at)},
                             AsVector2{Navigator::asSent(newVelocity)})
      .issue();
}

void CollectibleCoin::local_construct(int32_t type, const Vec3& at) {
  coinType = type;
  jumpOut(at);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsSpawned += 1;
}

void CollectibleCoin::local_bounce(const Vec3& at, const Vec3& newVelocity) {
  // The place and speed from the call replace the local ones outright, which removes any drift
  // built up since the last bounce.
  setPosition(at.x, at.y, at.z);
  velocity = newVelocity;
}

void CollectibleCoin::netPostReplicate() {
  // A client may hear of a coin before its construction; its looks wait for the type.
  if (!isValidType(coinType) && enemysupport::drawsHere()) return;
  // A machine that does not draw must have the type by now, because lookOf is fatal on the initial
  // KINDS.
  const Look& look = lookOf(coinType);
  basePoints = look.points;
  colour = look.colour;
  if (look.scale != 1.0f) setScale(look.scale, look.scale, scale.z);
}

void CollectibleCoin::tick(double time, double dt) {
  // The collection test comes first and so uses the place reached in the last tick.
  Collectible::tick(time, dt);
  fall(dt);
  enemysupport::onServer([this] {
    // bounceOffEdges has already changed velocity here, so the call carries the speed after the
    // bounce.
    if (bounceOffEdges()) bounce(position, velocity);
  });
  enemysupport::onClients([this, dt] { setSkin(coinFrames->getSkin(nextFrame(phase, dt, coinFrames))); });
}

void CollectibleCoin::local_onCollect(TargetArea* area) {
  // The base pays out basePoints, which netPostReplicate must have set before.
  Collectible::local_onCollect(area);
  playSoundLocalAt(kiv->pResourceManager->get<Sound>("coinSound"), position, 0.0f, 0.3f);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsCollected += 1;
}

void CollectibleCoin::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t type = coinType;
  packet.doInt(type);
  packet.doVector2(velocity);
  if (packet.isWriting) return;
  // The type is checked before it is stored, since it later picks a row of the look table; a bad
  // one fails the packet and coinType keeps its value.
  if (!isValidType(type)) packet.markFailed();
  if (!packet.hasFailed()) coinType = type;
}
