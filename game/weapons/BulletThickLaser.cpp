/*
 * Sets the ray's sprite and adds a flare to the hit handling, while flight and search stay with
 * the base classes.
 */
#include "game/weapons/BulletThickLaser.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectFlare.h"

KIV_REGISTER_CLASS(BulletThickLaser, BulletFast, Hashed, &RuntimeClass::make<BulletThickLaser>);

// Registered for the class numbering; hits travel as the base class's call.
KIV_RPC_CLASS_CHECKED(RPC_BulletThickLaser_onCollideAt, 3, BulletThickLaser, &Bullet::local_onCollideAt,
                      TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_BulletThickLaser_onCollideAt);

bool RPC_BulletThickLaser_onCollideAt::isAcceptable(uint32_t) const {
  // A hit call must name an area.
  return std::get<0>(args) != nullptr;
}

using namespace enemysupport;

BulletThickLaser::BulletThickLaser() {
  attachSprite("thickLaser:0");
}

void BulletThickLaser::local_onCollideAt(TargetArea* area, const Vec3& at) {
  // The hit itself is dealt with first, by Bullet's handler directly; the flare only adds to the
  // look.
  Bullet::local_onCollideAt(area, at);
  onClients([&] {
    addEffect(GameController::EFFECT_LAYER, new EffectFlare(at.x, at.y, at.z, 0xFF00FF00, 3.0f, 0.75, 0));
  });
}
