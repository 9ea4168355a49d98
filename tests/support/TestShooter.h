// A stand-in attacker for the tests of the enemy shots: an enemy with no sphere of its own that
// fires the shot it was built for wherever its attack says, at its heading and speed, on every
// machine as the attack bodies of the real enemies do. An attack of kind 1 aims with a heading
// that is not a number, worked out alike on every machine.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class NetRole;

class TestShooter : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  // The tapers take their speed as their progress rate.
  enum Shot { EGG, PURPLE_BOLT, ZIGZAG, TAPER_GREEN, TAPER_RED, TAPER_ZELM, SHOTS };

  // On the server: created, sent to every client, constructed and put into the enemy layer.
  static TestShooter* spawn(NetRole& server, Shot shot, float heading, float speed, float spread = 0.0f);
  // On the server: fires at the point on every machine.
  void fireAt(NetRole& server, const Vec3& at, int32_t kind = 0);

  void local_attack(const Vec3& at, int32_t kind) override;

  void construct(int32_t newShot, float newHeading, float newSpeed, float newSpread);
  void local_construct(int32_t newShot, float newHeading, float newSpeed, float newSpread);

  int32_t shot = EGG;
  float aim = 0.0f;
  float speed = 0.0f;
  float spread = 0.0f;
};
