// A ray: a long thin sprite that shoots out of a muzzle at high speed with its head at the
// bullet's position. Only its front part can hit, and only once in its life; the server tells
// every machine how far from the muzzle it hit, and the sprite is then drawn cut off at that
// point while its tail flies on. A ray with an owner searches the enemy spheres, one without the
// players'.
#pragma once

#include "game/weapons/Bullet.h"

class QuadClipped;

class BulletFast : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float NO_IMPACT = 99999.0f;

  BulletFast();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // The length of the sprite; 0 for a bare ray.
  float spriteLength() const;

  void construct(PlayerInfo* newOwner, const Vec3& muzzle, float newHeading, float newSpeed);
  void setImpactDistance(float distance);
  void local_construct(PlayerInfo* newOwner, const Vec3& muzzle, float newHeading, float newSpeed);
  void local_setImpactDistance(float distance) { impactDistance = distance; }

  bool bClipAtMuzzle = true;
  bool bClipAtImpact = true;
  float hitLengthFactor = 0.8f;
  float width = 1.0f;
  bool bHasHit = false;
  bool bPlayerRay = false;
  Vec3 velocity;
  float impactDistance = NO_IMPACT;
  float travelled = 0.0f;
  float speed = 0.0f;

 protected:
  // The sprite, found by name, shown through the ray's own clipped skin.
  void attachSprite(const char* name);

 private:
  void serverTick(double dt);
  QuadClipped* clipped;
};
