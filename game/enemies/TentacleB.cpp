/*
 * Fires a red tapered beam from 84 units along the aim and shows a flare at the same point. The
 * base class's fire call reaches local_fire here by virtual dispatch.
 */
#include "game/enemies/TentacleB.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/EffectFlare.h"

KIV_REGISTER_CLASS(TentacleB, UfoTentacle, Hashed, &RuntimeClass::make<TentacleB>);

KIV_RPC_CLASS(RPC_TentacleB_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleB_fire);

using namespace enemysupport;

TentacleB::TentacleB() {
  setSkin(findSkin("lasergun:1"));
}

void TentacleB::local_fire(const Vec3& at, float angle) {
  // At angle 0 a gun at (100, 50) gives a muzzle at (184, 50).
  Vec3 m = muzzle(at, angle, 84.0f);
  Bullet::fireAtShips<BulletTaperRed>(
      [&](BulletTaperRed* beam) { beam->construct(this, m.x, m.y, m.z, angle, kPi / 16.0f, 1.0); });
  onClients([&] {
    addEffect(GameController::EFFECT_LAYER, new EffectFlare(m.x, m.y, m.z, 0xFFFF0000, 1.5f, 1.0, 0));
  });
}
