/*
 * Moves an accelerating bolt wherever it ticks, while only the server searches for hits and marks
 * it dead. construct() issues a call that ends in Bullet's local_construct; after that, tick()
 * drives the flight. The hit comes back through local_onCollideAt, where the clients add the
 * sparks.
 */
#include "game/weapons/BulletDefault.h"

#include <cmath>
#include <cstring>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(BulletDefault, Bullet, Hashed, &RuntimeClass::make<BulletDefault>);

KIV_RPC_CLASS(RPC_BulletDefault_construct, 3, BulletDefault, &Bullet::local_construct, PlayerInfo*, AsVector2,
              float);
// Registered for the class numbering; hits travel as the base class's call.
KIV_RPC_CLASS_CHECKED(RPC_BulletDefault_onCollideAt, 3, BulletDefault, &Bullet::local_onCollideAt,
                      TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_BulletDefault_construct);
KIV_REGISTER_RPC(RPC_BulletDefault_onCollideAt);

// Turns down a hit call whose area is null.
bool RPC_BulletDefault_onCollideAt::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

using namespace enemysupport;

BulletDefault::BulletDefault() : BulletDefault("bulletDefault:0", 100, 6.0f) {}

BulletDefault::BulletDefault(const char* sprite, int32_t newDamage, float newHitRadius)
    : Bullet(sprite, newDamage, 2), hitRadius(newHitRadius) {}

void BulletDefault::construct(PlayerInfo* newOwner, const Vec3& at, float newHeading) {
  RPC_BulletDefault_construct(this, newOwner, AsVector2{at}, newHeading).issue();
}

void BulletDefault::tick(double time, double dt) {
  KivBase::tick(time, dt);
  // The speed grows before the move, so the step already uses the new value: from 128 with a dt of
  // 0.1 it becomes 166.4, and the bolt moves 16.64.
  speed += acceleration * static_cast<float>(dt);
  Vec3 from = advance(static_cast<float>(dt) * speed);
  onServer([&] {
    if (!isVisible()) {
      bDead = true;
      return;
    }
    searchEnemies(from, hitRadius);
  });
}

// The speed travels as its four raw bytes. A reader takes it into a local first, so a NaN or an
// infinity marks the packet failed and the old speed stays.
void BulletDefault::serialize(Packet& packet) {
  GameObject::serialize(packet);
  uint8_t raw[4];
  std::memcpy(raw, &speed, 4);
  packet.doBytes(raw, 4);
  if (packet.isWriting) return;
  float read;
  std::memcpy(&read, raw, 4);
  if (!std::isfinite(read)) packet.markFailed();
  if (!packet.hasFailed()) speed = read;
}

void BulletDefault::local_onCollideAt(TargetArea* area, const Vec3& at) {
  Bullet::local_onCollideAt(area, at);
  onClients([&] {
    if (detail() < 1) return;
    addEffect(GameController::EFFECT_LAYER,
              new EffectSparks(3, at.x, at.y, at.z, 50.0f, 100.0f, 0.0f, kTwoPi, 0, 2.0, 0.4f));
  });
}
