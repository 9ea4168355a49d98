// A vehicle of the creatures that flies its wave's path pointing where it goes; bullets ricochet
// off its hull. Every 3 seconds it fires a burst of four eggs backwards out of its tube.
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
