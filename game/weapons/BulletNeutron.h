// The Neutron Gun's shot: an orb that flies at a steady speed and hits the first enemy sphere it
// reaches, even in the tick in which it leaves the view, with a green particle where it hits.
#pragma once

#include "game/weapons/Bullet.h"

class BulletNeutron : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  BulletNeutron();

  void tick(double time, double dt) override;
  void local_onCollideAt(TargetArea* area, const Vec3& at) override;

  void construct(PlayerInfo* newOwner, const Vec3& at, float newHeading);

  float hitRadius = 3.0f;
  float speed = 512.0f;

 protected:
  BulletNeutron(const char* sprite, int32_t newDamage, float newSpeed, float newHitRadius);
};
