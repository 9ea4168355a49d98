#include "game/weapons/BulletGatling.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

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
    if (detail() < 1) return;
    // Wired with the flares: one EffectFlare at `at`, colour 0xFFFFFFFF, size 1.0, rate 6.0 (a
    // sixth of a second), frame 0, into the effect layer.
  });
}
