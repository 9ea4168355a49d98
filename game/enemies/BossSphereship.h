// The spinning sphere of the fifth star system: it hops from point to point and, each time it
// arrives, fires four green beams along the axes, which vanish with it.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class BossSphereship : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  // Radians per second squared that the way it moves adds to its spin.
  static constexpr float kSpinPush = 5.0f;

  BossSphereship();

  void tick(double time, double dt) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct();
  void attack(const Vec3& position, int32_t kind);
  void local_construct();

  double lastRicochetTime = 0.0;
  float spin = 0.0f;
};
