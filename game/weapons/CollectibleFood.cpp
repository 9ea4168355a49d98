/*
 * Runs a food item from its jump to its meal, with two tables giving the food and points of each
 * type. The flight is the coin's: fall on every machine, bounces decided by the server and sent
 * out. The spin is local and never sent. Collection goes through the base for the points and then
 * adds the food, a possible bonus, a sound and the wave's count.
 */
#include "game/weapons/CollectibleFood.h"

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Skin.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(CollectibleFood, Collectible, Hashed, &RuntimeClass::make<CollectibleFood>);

KIV_RPC_CLASS_CHECKED(RPC_CollectibleFood_construct, 3, CollectibleFood, &CollectibleFood::local_construct,
                      int32_t, AsVector2);
KIV_RPC_CLASS(RPC_CollectibleFood_bounce, 3, CollectibleFood, &CollectibleFood::local_bounce, AsVector2,
              AsVector2);
// Registered for the class numbering: collection travels as the pickup's own call.
KIV_RPC_CLASS(RPC_CollectibleFood_onCollect, 3, CollectibleFood, &CollectibleFood::local_onCollect,
              TargetArea*);
KIV_REGISTER_RPC(RPC_CollectibleFood_construct);
KIV_REGISTER_RPC(RPC_CollectibleFood_bounce);
KIV_REGISTER_RPC(RPC_CollectibleFood_onCollect);

namespace {

// Both tables are indexed by type and must stay in step: type 1 is worth 10 food and 1000 points,
// type 8 is worth 5 food and 12800 points.
constexpr int32_t kFood[CollectibleFood::KINDS] = {1, 10, 1, 1, 1, 2, 3, 4, 5};
constexpr int32_t kPoints[CollectibleFood::KINDS] = {100, 1000, 200, 400, 800, 1600, 3200, 6400, 12800};
constexpr int32_t kFeastType = 8;
constexpr int32_t kFeastBonus = 9;

// Local random numbers scaled down: 16384 gives 0.5. They serve only the spin, so machines need
// not agree on them.
float crtFraction() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

}  // namespace

bool RPC_CollectibleFood_construct::isAcceptable(uint32_t) const {
  return CollectibleFood::isValidType(std::get<0>(args));
}

int32_t CollectibleFood::foodValueFor(int32_t type) {
  if (!isValidType(type)) KIV_ERROR("Unknown type.");
  return kFood[type];
}

int32_t CollectibleFood::pointsFor(int32_t type) {
  if (!isValidType(type)) KIV_ERROR("Unknown type.");
  return kPoints[type];
}

CollectibleFood::CollectibleFood() {
  gravity = Vec3{0.0f, -256.0f, 0.0f};
  // Up to one full turn a second either way: a fraction of 0.25 gives minus pi, half a turn a
  // second backwards, and 0.5 gives no spin.
  spinSpeed = 2.0f * kTwoPi * crtFraction() - kTwoPi;
  spinAngle = kTwoPi * crtFraction();
}

void CollectibleFood::construct(int32_t type, const Vec3& at) {
  RPC_CollectibleFood_construct(this, type, AsVector2{Navigator::asSent(at)}).issue();
}

void CollectibleFood::bounce(const Vec3& at, const Vec3& newVelocity) {
  RPC_CollectibleFood_bounce(this, AsVector2{Navigator::asSent(at)},
                             AsVector2{Navigator::asSent(newVelocity)})
      .issue();
}

// The wave counts the food when its type is known, in netPostReplicate.
void CollectibleFood::local_construct(int32_t type, const Vec3& at) {
  foodType = type;
  jumpOut(at);
}

void CollectibleFood::local_bounce(const Vec3& at, const Vec3& newVelocity) {
  setPosition(at.x, at.y, at.z);
  velocity = newVelocity;
}

void CollectibleFood::netPostReplicate() {
  // A client may hear of food before its construction; its looks wait for the type.
  if (!isValidType(foodType) && enemysupport::drawsHere()) return;
  // The initial foodType of KINDS is fatal here, so where nothing is drawn the type must already
  // be set.
  foodValue = foodValueFor(foodType);
  basePoints = pointsFor(foodType);
  setSkin(kiv->pResourceManager->get<Skin>(Kiv::format("food:%d", foodType)));
  // Counts food, not items: one of type 1 adds 10. Each run of this method adds again.
  if (GameController* gc = GameController::current()) gc->waveStats.foodSpawned += foodValue;
}

void CollectibleFood::tick(double time, double dt) {
  Collectible::tick(time, dt);
  fall(dt);
  spinAngle += static_cast<float>(dt) * spinSpeed;
  setRotation(0.0f, 0.0f, spinAngle);
  enemysupport::onServer([this] {
    // Only the flight is sent; the angle plays no part in a bounce.
    if (bounceOffEdges()) bounce(position, velocity);
  });
}

void CollectibleFood::local_onCollect(TargetArea* area) {
  // Points come first, from the base, which also marks the item dead on the server; the object is
  // still there for the rest of this method.
  Collectible::local_onCollect(area);
  if (PlayerInfo* collector = collectorOf(area)) {
    // setFood takes the new total, not the amount gained.
    collector->setFood(collector->food + foodValue);
    if (foodType == kFeastType) collector->giveBonus(kFeastBonus, 0);
  }
  enemysupport::onClients([this, area] {
    // Types 5 to 8 play eat4 or eat5, the smaller ones eat1 to eat3.
    std::string sound = foodType > 4 ? Kiv::format("eat%d", 4 + plat::sys::crtRand() % 2)
                                     : Kiv::format("eat%d", 1 + plat::sys::crtRand() % 3);
    playSoundLocalAt(kiv->pResourceManager->get<Sound>(sound), area->centre, 0.0f, 0.1f);
  });
  // Counted by food value, as the spawn is, so that the two totals can be compared.
  if (GameController* gc = GameController::current()) gc->waveStats.foodCollected += foodValue;
}

void CollectibleFood::serialize(Packet& packet) {
  Collectible::serialize(packet);
  int32_t type = foodType;
  packet.doInt(type);
  packet.doVector2(velocity);
  if (packet.isWriting) return;
  // An unknown type fails the packet and is not stored, because foodValueFor and pointsFor end the
  // program on one.
  if (!isValidType(type)) packet.markFailed();
  if (!packet.hasFailed()) foodType = type;
}
