#include "game/weapons/CollectibleCoin.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(CollectibleCoin, Collectible, Hashed, &RuntimeClass::make<CollectibleCoin>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleCoin_construct, 3, CollectibleCoin, &CollectibleCoin::local_construct,
                      int32_t, AsVector2);
KIV_RPC_CLASS(RPC_CollectibleCoin_onCollect, 3, CollectibleCoin, &CollectibleCoin::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectibleCoin_construct);
KIV_REGISTER_RPC(RPC_CollectibleCoin_onCollect);

bool RPC_CollectibleCoin_construct::isAcceptable(uint32_t) const {
  int32_t kind = std::get<0>(args);
  return kind >= 0 && kind < CollectibleCoin::KINDS;
}

int32_t CollectibleCoin::pointsFor(int32_t kind) {
  static constexpr int32_t kPoints[KINDS] = {100, 1000, 10000};
  if (kind < 0 || kind >= KINDS) KIV_ERROR("Unknown type.");
  return kPoints[kind];
}

CollectibleCoin::CollectibleCoin() {
  gravity = Vec3{0.0f, -256.0f, 0.0f};
}

void CollectibleCoin::construct(int32_t kind, const Vec3& at) {
  RPC_CollectibleCoin_construct(this, kind, AsVector2{at}).issue();
}

void CollectibleCoin::local_construct(int32_t kind, const Vec3& at) {
  coinType = kind;
  jumpOut(at);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsSpawned += 1;
}

// Before its construction it has no kind, and nothing to give.
void CollectibleCoin::netPostReplicate() {
  if (coinType < 0 || coinType >= KINDS) return;
  basePoints = pointsFor(coinType);
}

void CollectibleCoin::local_onCollect(TargetArea* area) {
  if (GameController* gc = GameController::current()) gc->waveStats.coinsCollected += 1;
  Collectible::local_onCollect(area);
}

void CollectibleCoin::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t kind = coinType;
  packet.doInt(kind);
  if (packet.isWriting) return;
  if (kind < 0 || kind >= KINDS) packet.markFailed();
  if (!packet.hasFailed()) coinType = kind;
}
