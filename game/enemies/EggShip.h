// A vehicle of the creatures that flies its wave's path pointing where it goes; bullets ricochet
// off its hull. Its bursts of eggs wait for the enemy shots: the attack timer runs, the tube pops,
// and no egg leaves it yet.
#pragma once

#include "game/core/Enemy.h"

class EggShip : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  EggShip();

  void tick(double time, double dt) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct();
  void local_construct();

  double lastRicochetTime = 0.0;
};
