// An enemy rocket: it flies its navigator's path trailing puffs, plays its sound once it shows,
// and explodes when shot down. Only its guided kind is ever made.
#pragma once

#include "game/core/Enemy.h"

class Rocket : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  Rocket();

  void tick(double time, double dt) override;
  void local_onDeath(GameObject* killer) override;

  void construct();
  void detonate();
  void local_construct();
  void local_detonate();

  bool bRocketSoundPending = true;
  double puffTimer = 0.0;
  double puffInterval = 0.05;
};
