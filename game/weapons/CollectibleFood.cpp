#include "game/weapons/CollectibleFood.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(CollectibleFood, Collectible, Hashed, &RuntimeClass::make<CollectibleFood>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleFood_construct, 3, CollectibleFood, &CollectibleFood::local_construct,
                      int32_t, AsVector2);
KIV_RPC_CLASS(RPC_CollectibleFood_onCollect, 3, CollectibleFood, &CollectibleFood::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectibleFood_construct);
KIV_REGISTER_RPC(RPC_CollectibleFood_onCollect);

namespace {

constexpr int32_t kFood[CollectibleFood::KINDS] = {1, 10, 1, 1, 1, 2, 3, 4, 5};
constexpr int32_t kPoints[CollectibleFood::KINDS] = {100, 1000, 200, 400, 800, 1600, 3200, 6400, 12800};
constexpr int32_t kTreatBonus = 9;

}  // namespace

bool RPC_CollectibleFood_construct::isAcceptable(uint32_t) const {
  int32_t kind = std::get<0>(args);
  return kind >= 0 && kind < CollectibleFood::KINDS;
}

int32_t CollectibleFood::foodValueFor(int32_t kind) {
  if (kind < 0 || kind >= KINDS) KIV_ERROR("Unknown type.");
  return kFood[kind];
}

int32_t CollectibleFood::pointsFor(int32_t kind) {
  if (kind < 0 || kind >= KINDS) KIV_ERROR("Unknown type.");
  return kPoints[kind];
}

CollectibleFood::CollectibleFood() {
  gravity = Vec3{0.0f, -256.0f, 0.0f};
}

void CollectibleFood::construct(int32_t kind, const Vec3& at) {
  RPC_CollectibleFood_construct(this, kind, AsVector2{at}).issue();
}

void CollectibleFood::local_construct(int32_t kind, const Vec3& at) {
  foodType = kind;
  jumpOut(at);
  if (GameController* gc = GameController::current()) gc->waveStats.foodSpawned += 1;
}

// Before its construction it has no kind, and nothing to give.
void CollectibleFood::netPostReplicate() {
  if (foodType < 0 || foodType >= KINDS) return;
  foodValue = foodValueFor(foodType);
  basePoints = pointsFor(foodType);
}

void CollectibleFood::local_onCollect(TargetArea* area) {
  if (GameController* gc = GameController::current()) gc->waveStats.foodCollected += 1;
  if (PlayerInfo* collector = collectorOf(area)) {
    collector->setFood(collector->food + foodValue);
    if (foodType == 8) collector->giveBonus(kTreatBonus, 0);
  }
  Collectible::local_onCollect(area);
}

void CollectibleFood::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t kind = foodType;
  packet.doInt(kind);
  if (packet.isWriting) return;
  if (kind < 0 || kind >= KINDS) packet.markFailed();
  if (!packet.hasFailed()) foodType = kind;
}
