// The egg-drone of the minefields: a floating mine facing left or right that beeps with a flash and
// half a second later fires a green laser across the field, destroying the first ship it touches.
// The server times the beep and the zap and tests the laser; the clients show them.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class TargetArea;

class Bugle : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  enum State { BEEP = 1, ZAP = 2 };

  Bugle();

  void tick(double time, double dt) override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onStateChange() override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(double firstDelay, double interval, int32_t newFacing);
  void attack(const Vec3& position, int32_t kind);
  void onLaserCollided(TargetArea* area);
  void local_construct(double firstDelay, double interval, int32_t newFacing);
  void local_onLaserCollided(TargetArea* area);

  // The muzzle in the world: mirrored for a drone that faces left.
  Vec3 muzzle();

  float laserLength;
  double lastRicochetTime = 0.0;
  int32_t facing = 0;
  double beepInterval = 0.0;
};
