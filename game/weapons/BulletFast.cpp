/*
 * Flies a ray whose head is the bullet's position and measures everything by the distance
 * travelled from the muzzle. The server tests the front part for a hit and sends the impact
 * distance by RPC; the clients turn the same distances into clip lengths for the sprite. After a
 * hit the ray lives on until its tail has reached the impact point.
 */
#include "game/weapons/BulletFast.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadClipped.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(BulletFast, Bullet, Hashed, &RuntimeClass::make<BulletFast>);

KIV_RPC_CLASS(RPC_BulletFast_construct, 3, BulletFast, &BulletFast::local_construct, PlayerInfo*, AsVector2,
              float, float);
KIV_RPC_CLASS(RPC_BulletFast_setImpactDistance, 3, BulletFast, &BulletFast::local_setImpactDistance, float);
KIV_REGISTER_RPC(RPC_BulletFast_construct);
KIV_REGISTER_RPC(RPC_BulletFast_setImpactDistance);

using namespace enemysupport;

// The ray must outlive its hit so that the tail can fly on, hence bDiesOnHit is off and
// serverTick() ends it.
BulletFast::BulletFast() : clipped(new QuadClipped()) {
  bDiesOnHit = false;
  setSkin(clipped);
  bOwnsSkin = true;
}

void BulletFast::attachSprite(const char* name) {
  clipped->attach(kiv->pResourceManager->get<Quad>(name));
  updateXform();
}

float BulletFast::spriteLength() const {
  return clipped->owner != nullptr ? clipped->owner->width : 0.0f;
}

void BulletFast::construct(PlayerInfo* newOwner, const Vec3& muzzle, float newHeading, float newSpeed) {
  RPC_BulletFast_construct(this, newOwner, AsVector2{muzzle}, newHeading, newSpeed).issue();
}

// As the clients receive it, so that the server's ray ends where theirs does.
void BulletFast::setImpactDistance(float distance) {
  RPC_BulletFast_setImpactDistance(this, Navigator::asSent(distance)).issue();
}

// Whether the ray has an owner is fixed here and later picks the list to search. The width scales
// only the sprite's thickness, so a subclass must set it before this runs.
void BulletFast::local_construct(PlayerInfo* newOwner, const Vec3& muzzle, float newHeading, float newSpeed) {
  Bullet::local_construct(newOwner, muzzle, newHeading);
  bPlayerRay = newOwner != nullptr;
  speed = newSpeed;
  velocity = headingDir * speed;
  setScale(1.0f, width, 1.0f);
}

void BulletFast::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto step = static_cast<float>(dt);
  travelled += step * speed;
  Vec3 to = position + velocity * step;
  setPosition(to.x, to.y, to.z);
  onServer([&] { serverTick(dt); });
  onClients([this] {
    if (clipped->owner == nullptr) return;
    float length = spriteLength();
    // With a length of 100 and 30 travelled, 70 is cut at the rear; with an impact at 200 and 230
    // travelled, 30 is cut at the front. Before a hit, NO_IMPACT keeps the front value far below
    // zero.
    float rear = bClipAtMuzzle ? length - travelled : 0.0f;
    float front = bClipAtImpact ? travelled - impactDistance : 0.0f;
    clipped->setClip(rear, front);
  });
}

void BulletFast::serverTick(double dt) {
  float length = spriteLength();
  if (!isVisible()) bDead = true;
  // A ray of length 100 that hit at 200 dies once it has travelled more than 300, when its tail
  // has passed the impact.
  if (bHasHit && length + impactDistance < travelled) bDead = true;
  if (bHasHit) return;
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  // Only the front of the ray is dangerous, and only what has left the muzzle. At a low frame
  // rate the tested part also covers this tick's whole flight, so that no stretch goes untested.
  float reach = std::min(travelled, std::max(hitLengthFactor * length, static_cast<float>(dt) * speed));
  // The tested part starts at the tail and ends at the head, so d counts from the tail. With 300
  // travelled, a reach of 80 and d at 30, the impact lies 300 - 80 + 30 = 250 from the muzzle.
  Vec3 tail = position - headingDir * reach;
  float d = 0.0f;
  TargetArea* area =
      findFirstHit(bPlayerRay ? gc->enemyAreaList : gc->playerAreaList,
                   [&](const TargetArea& a) { return a.hitByBeam(tail, heading, reach, 0.0f, &d, nullptr); });
  if (area == nullptr) return;
  setImpactDistance(travelled - reach + d);
  onCollideAt(area, tail + headingDir * d);
  bHasHit = true;
}

// Reader and writer share this field order. bHasHit and bPlayerRay are left out, as here only the
// server's search reads them.
void BulletFast::serialize(Packet& packet) {
  GameObject::serialize(packet);
  packet.doVector2(velocity);
  packet.doFloat(impactDistance);
  packet.doFloat(travelled);
  packet.doFloat(speed);
}
