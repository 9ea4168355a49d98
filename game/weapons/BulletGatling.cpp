/*
 * Sets up a BulletFast as a thin ray and adds a flare to its hit. Flight, search and the construct
 * call are inherited.
 */
#include "game/weapons/BulletGatling.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectFlare.h"

KIV_REGISTER_CLASS(BulletGatling, BulletFast, Hashed, &RuntimeClass::make<BulletGatling>);

// Registered for the class numbering; hits travel as the base class's call.
KIV_RPC_CLASS_CHECKED(RPC_BulletGatling_onCollideAt, 3, BulletGatling, &Bullet::local_onCollideAt,
                      TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_BulletGatling_onCollideAt);

bool RPC_BulletGatling_onCollideAt::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

using namespace enemysupport;

BulletGatling::BulletGatling() : BulletGatling(50, 0.5f) {}

// With bClipAtMuzzle off, tick() passes 0 as the rear clip, so the sprite may reach back behind
// the muzzle. The hit search is still limited to the distance travelled.
BulletGatling::BulletGatling(int32_t newDamage, float newWidth) {
  attachSprite("bulletGatling:1");
  damage = newDamage;
  damageKinds = 2;
  width = newWidth;
  bClipAtMuzzle = false;
}

void BulletGatling::local_onCollideAt(TargetArea* area, const Vec3& at) {
  Bullet::local_onCollideAt(area, at);
  onClients([&] {
    // At detail 0 the flare is left out; the base call above has already run.
    if (detail() < 1) return;
    addEffect(GameController::EFFECT_LAYER, new EffectFlare(at.x, at.y, at.z, 0xFFFFFFFF, 1.0f, 6.0, 0));
  });
}
