/*
 * Flies an orb at constant speed through Bullet's flySteadily() and adds one particle to its hit.
 * construct() replicates the start, and the hit returns through local_onCollideAt. Sprite, damage,
 * speed and hit radius come from the constructor, so the stronger orbs need no code of their own.
 */
#include "game/weapons/BulletNeutron.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectParticleBurst.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(BulletNeutron, Bullet, Hashed, &RuntimeClass::make<BulletNeutron>);

KIV_RPC_CLASS(RPC_BulletNeutron_construct, 3, BulletNeutron, &Bullet::local_construct, PlayerInfo*, AsVector2,
              float);
// Registered for the class numbering; hits travel as the base class's call.
KIV_RPC_CLASS_CHECKED(RPC_BulletNeutron_onCollideAt, 3, BulletNeutron, &Bullet::local_onCollideAt,
                      TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_BulletNeutron_construct);
KIV_REGISTER_RPC(RPC_BulletNeutron_onCollideAt);

// A hit call without an area is refused.
bool RPC_BulletNeutron_onCollideAt::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

using namespace enemysupport;

BulletNeutron::BulletNeutron() : BulletNeutron("bulletNeutron:0", 175, 512.0f, 3.0f) {}

// Speed and radius are set here and not serialized by this class, so each machine gets them from
// the constructor of the bullet's class.
BulletNeutron::BulletNeutron(const char* sprite, int32_t newDamage, float newSpeed, float newHitRadius)
    : Bullet(sprite, newDamage, 8), hitRadius(newHitRadius), speed(newSpeed) {}

void BulletNeutron::construct(PlayerInfo* newOwner, const Vec3& at, float newHeading) {
  RPC_BulletNeutron_construct(this, newOwner, AsVector2{at}, newHeading).issue();
}

void BulletNeutron::tick(double time, double dt) {
  flySteadily(time, dt, speed, hitRadius);
}

void BulletNeutron::local_onCollideAt(TargetArea* area, const Vec3& at) {
  Bullet::local_onCollideAt(area, at);
  onClients([&] {
    if (detail() < 1) return;
    // Scales the random number to an angle: 16384 gives half a turn. Each drawing machine picks
    // its own, which affects only the look of the particle.
    const auto angle = static_cast<float>(kTwoPi * plat::sys::crtRand() / 32768.0);
    addEffect(GameController::EFFECT_LAYER,
              new EffectParticleBurst(1, at.x, at.y, at.z, 50.0f, 100.0f, angle, kTwoPi, 1.0, 0xFF80FF00));
  });
}
