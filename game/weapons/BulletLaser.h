// An outlet of the Laser Cannon: each shot casts an instant beam along its heading up to the
// nearest enemy sphere it meets, which takes the beam's damage, and the clients flash the beam up
// to there (the field's height long when it met nothing). The widths grow with the subclasses.
#pragma once

#include "game/weapons/BulletOutlet.h"

class BulletLaser : public BulletOutlet {
  KIV_DECLARE_CLASS()

 public:
  BulletLaser();

  // On the server: the beam's hit and its look, one more shot fired.
  virtual void shoot();

  void construct(PlayerInfo* newOwner, float x, float y, float z, float newHeading);
  void createLaserEffect(bool hit, float length, float impactAngle);
  // The outlet's offset in the ship's frame and the heading, which the ship does not turn.
  void local_construct(PlayerInfo* newOwner, const Vec3& at, float newHeading);
  // On the clients: the beam from the outlet as this machine has it. Whether it hit and the angle
  // it bounced off at travel with the call; the look needs neither.
  void local_createLaserEffect(bool hit, float length, float impactAngle);

  int32_t laserIndex = 0;
  float beamHalfWidth = 4.0f;

 protected:
  BulletLaser(int32_t newDamage, int32_t index, float halfWidth);
};
