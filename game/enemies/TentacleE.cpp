/*
 * Fires purple bolts from 60 units along the aim when the base class's fire call reaches
 * local_fire by virtual dispatch.
 */
#include "game/enemies/TentacleE.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/EffectFlare.h"

KIV_REGISTER_CLASS(TentacleE, UfoTentacle, Hashed, &RuntimeClass::make<TentacleE>);

KIV_RPC_CLASS(RPC_TentacleE_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleE_fire);

using namespace enemysupport;

TentacleE::TentacleE() {
  setSkin(findSkin("lasergun:4"));
}

void TentacleE::local_fire(const Vec3& at, float angle) {
  Vec3 m = muzzle(at, angle, 60.0f);
  Bullet::fireAtShips<BulletPurpleBolt>(
      [&](BulletPurpleBolt* bolt) { bolt->construct(m.x, m.y, m.z, angle, 384.0f); });
  // Unlike the sound below, the flare is added on clients only; it sits at the point where the
  // bolts start and does not depend on the detail level.
  onClients([&] {
    addEffect(GameController::EFFECT_LAYER, new EffectFlare(m.x, m.y, m.z, 0xFF8000FF, 1.0f, 2.0, 0));
  });
  playAt("zap3", at, 0.0f, 0.1f);
}
