// A raygun on the final boss's rim: it slides along its stretch of the curved rim, charges and
// fires a wide beam straight down, rests and slides again. Hits on it do nothing.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class ZelmRaygun : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  enum State { SLIDE = 1, CHARGE, FIRE, REST };

  ZelmRaygun();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  void local_onStateChange() override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(float newRimMin, float newRimMax);
  void attack(const Vec3& position, int32_t kind);
  void local_construct(float newRimMin, float newRimMax);

  float rimMinX = 0.0f;
  float rimMaxX = 0.0f;
};
