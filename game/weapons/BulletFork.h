// The Utensil Poker's shot: a fork that flies at a steady speed and hits the first enemy sphere
// it reaches, even in the tick in which it leaves the view; it shows no hit effect of its own.
#pragma once

#include "game/weapons/Bullet.h"

class BulletFork : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float HIT_RADIUS = 8.0f;

  BulletFork();

  void tick(double time, double dt) override;

  void construct(PlayerInfo* newOwner, const Vec3& at, float newHeading);

  float speed = 512.0f;

 protected:
  BulletFork(const char* sprite, int32_t newDamage);
};
