/*
 * Fires a thick laser ray from 75 units along the aim, with a zap sound. UfoTentacle::fire rounds
 * position and angle as sent, and its remote call reaches local_fire here by virtual dispatch.
 */
#include "game/enemies/TentacleA.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/EffectParticleBurst.h"

KIV_REGISTER_CLASS(TentacleA, UfoTentacle, Hashed, &RuntimeClass::make<TentacleA>);

KIV_RPC_CLASS(RPC_TentacleA_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleA_fire);

using namespace enemysupport;

TentacleA::TentacleA() {
  setSkin(findSkin("lasergun:0"));
}

void TentacleA::local_fire(const Vec3& at, float angle) {
  Vec3 m = muzzle(at, angle, 75.0f);
  Bullet::fireAtShips<BulletThickLaser>(
      [&](BulletThickLaser* ray) { ray->construct(nullptr, m, angle, 200.0f); });
  // Decoration only: at detail 0 the burst is skipped, while the ray and the sound stay.
  onClients([&] {
    if (detail() >= 1)
      addEffect(GameController::EFFECT_LAYER,
                new EffectParticleBurst(10, m.x, m.y, m.z, 50.0f, 100.0f, angle, kPi, 1.0, 0xFF40FF00));
  });
  playAt("zap2", at, 0.0f, 0.1f);
}
