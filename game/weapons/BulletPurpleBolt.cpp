/*
 * Flies a bolt at the ships with a speed chosen per shot. construct() replicates position, heading
 * and speed, and tick() hands the flight and the search to flyAtShips().
 */
#include "game/weapons/BulletPurpleBolt.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"

KIV_REGISTER_CLASS(BulletPurpleBolt, Bullet, Hashed, &RuntimeClass::make<BulletPurpleBolt>);

KIV_RPC_CLASS(RPC_BulletPurpleBolt_construct, 3, BulletPurpleBolt, &BulletPurpleBolt::local_construct,
              AsVector2, float, float);
KIV_REGISTER_RPC(RPC_BulletPurpleBolt_construct);

BulletPurpleBolt::BulletPurpleBolt() : BulletPurpleBolt("bulletPurpleBolt:0") {}

BulletPurpleBolt::BulletPurpleBolt(const char* sprite) : Bullet(sprite, 1, 0) {}

// The heading passes through finiteHeading() before it is sent, so every machine receives the same
// adjusted value.
void BulletPurpleBolt::construct(float x, float y, float z, float newHeading, float newSpeed) {
  RPC_BulletPurpleBolt_construct(this, AsVector2{Vec3{x, y, z}}, finiteHeading(newHeading), newSpeed).issue();
}

void BulletPurpleBolt::local_construct(const Vec3& at, float newHeading, float newSpeed) {
  place(at, newHeading);
  speed = newSpeed;
}

void BulletPurpleBolt::tick(double time, double dt) {
  flyAtShips(time, dt, speed, 10.0f);
}

// The speed is sent because it differs from shot to shot. Reading goes through a copy, so a failed
// packet leaves the current speed alone.
void BulletPurpleBolt::serialize(Packet& packet) {
  GameObject::serialize(packet);
  float s = speed;
  packet.doFloat(s);
  if (!packet.isWriting && !packet.hasFailed()) speed = s;
}
