#include "game/weapons/BulletLaser.h"

#include <cmath>

#include "engine/core/RpcCall.h"
#include "game/core/GameController.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectLaser.h"

KIV_REGISTER_CLASS(BulletLaser, BulletOutlet, Hashed, &RuntimeClass::make<BulletLaser>);

KIV_RPC_CLASS(RPC_BulletLaser_construct, 3, BulletLaser, &BulletLaser::local_construct, PlayerInfo*,
              AsVector2, float);
KIV_RPC_CLASS(RPC_BulletLaser_createLaserEffect, RPC::ExecutesOnClient, BulletLaser,
              &BulletLaser::local_createLaserEffect, bool, float, float);
KIV_REGISTER_RPC(RPC_BulletLaser_construct);
KIV_REGISTER_RPC(RPC_BulletLaser_createLaserEffect);

using namespace enemysupport;

BulletLaser::BulletLaser() : BulletLaser(100, 0, 4.0f) {}

BulletLaser::BulletLaser(int32_t newDamage, int32_t index, float halfWidth)
    : BulletOutlet(newDamage, 2), laserIndex(index), beamHalfWidth(halfWidth) {}

void BulletLaser::construct(PlayerInfo* newOwner, float x, float y, float z, float newHeading) {
  RPC_BulletLaser_construct(this, newOwner, AsVector2{Vec3{x, y, z}}, newHeading).issue();
}

void BulletLaser::createLaserEffect(bool hit, float length, float impactAngle) {
  RPC_BulletLaser_createLaserEffect(this, hit, length, impactAngle).issue();
}

void BulletLaser::local_construct(PlayerInfo* newOwner, const Vec3& at, float newHeading) {
  setOwner(newOwner);
  setHeading(newHeading);
  setPosition(at.x, at.y, at.z);
}

// The beam's length shrinks to the nearest hit found so far, so a farther sphere can no longer
// pass, and of two at the same distance the one linked first stays.
void BulletLaser::shoot() {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  const Vec3 origin = outlet();
  float best = fieldHeight();
  float impactAngle = 0.0f;
  TargetArea* hitArea = nullptr;
  forEachTarget(gc->enemyAreaList, [&](TargetArea& area) {
    float d = 0.0f, a = 0.0f;
    if (area.hitByBeam(origin, heading, best, beamHalfWidth, &d, &a) && d < best) {
      best = d;
      impactAngle = a;
      hitArea = &area;
    }
  });
  if (hitArea != nullptr) onCollideAt(hitArea, origin + headingDir * best);
  createLaserEffect(hitArea != nullptr, best, impactAngle);
  gc->waveStats.shotsFired += 1;
}

// The server counted the shot when it cast the beam; each client counts it here, as every
// machine counts a volley's shots, so that the wave's figures agree everywhere.
void BulletLaser::local_createLaserEffect(bool hit, float length, float impactAngle) {
  (void)hit;
  (void)impactAngle;
  if (GameStatistics* wave = waveStatistics()) wave->shotsFired += 1;
  onClients([&] {
    const Vec3 origin = outlet();
    addEffect(GameController::WEAPON_EFFECT_LAYER,
              new EffectLaser(origin.x, origin.y, origin.z, length, heading, laserIndex));
  });
}
