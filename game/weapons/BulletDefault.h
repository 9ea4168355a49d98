// The Ion Blaster's shot: a small bolt that starts slowly and speeds up along its heading, hits
// the first enemy sphere it reaches and shows a few sparks there. It is removed once out of view,
// and a shot that leaves the view searches no more in that tick.
#pragma once

#include "game/weapons/Bullet.h"

class BulletDefault : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  BulletDefault();

  void tick(double time, double dt) override;
  // Its speed travels too: it changes in flight.
  void serialize(Packet& packet) override;
  void local_onCollideAt(TargetArea* area, const Vec3& at) override;

  void construct(PlayerInfo* newOwner, const Vec3& at, float newHeading);

  float hitRadius = 6.0f;
  float acceleration = 384.0f;
  float speed = 128.0f;

 protected:
  BulletDefault(const char* sprite, int32_t newDamage, float newHitRadius);
};
