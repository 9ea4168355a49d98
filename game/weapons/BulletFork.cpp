/*
 * Sends a fork on its way with a replicated construct call and leaves the flight and the hit
 * search to Bullet's flySteadily(). Subclasses choose the sprite and the damage; the hit radius is
 * a constant, so it is the same for them.
 */
#include "game/weapons/BulletFork.h"

#include "engine/core/RpcCall.h"
#include "game/core/PlayerInfo.h"

KIV_REGISTER_CLASS(BulletFork, Bullet, Hashed, &RuntimeClass::make<BulletFork>);

KIV_RPC_CLASS(RPC_BulletFork_construct, 3, BulletFork, &Bullet::local_construct, PlayerInfo*, AsVector2,
              float);
KIV_REGISTER_RPC(RPC_BulletFork_construct);

BulletFork::BulletFork() : BulletFork("bulletFork:0", 300) {}

BulletFork::BulletFork(const char* sprite, int32_t newDamage) : Bullet(sprite, newDamage, 16) {}

void BulletFork::construct(PlayerInfo* newOwner, const Vec3& at, float newHeading) {
  RPC_BulletFork_construct(this, newOwner, AsVector2{at}, newHeading).issue();
}

void BulletFork::tick(double time, double dt) {
  flySteadily(time, dt, speed, HIT_RADIUS);
}
