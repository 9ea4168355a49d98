// The purple bolt of the mother hen and of a saucer's arm: it flies straight at its speed, hits the
// first ship sphere it passes and is gone once out of view.
#pragma once

#include "game/weapons/Bullet.h"

class BulletPurpleBolt : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  BulletPurpleBolt();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // Inside a body that runs everywhere, then post-replicated and put into the enemy-shot layer.
  // Each look has its own construct call.
  virtual void construct(float x, float y, float z, float newHeading, float newSpeed);
  void local_construct(const Vec3& at, float newHeading, float newSpeed);

  float speed = 0.0f;  // units per second

 protected:
  explicit BulletPurpleBolt(const char* sprite);
};
