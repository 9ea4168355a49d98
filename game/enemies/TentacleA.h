// The saucer's arm with the thick laser ray.
#pragma once

#include "game/enemies/UfoTentacle.h"

class TentacleA : public UfoTentacle {
  KIV_DECLARE_CLASS()

 public:
  TentacleA();

  void local_fire(const Vec3& position, float angle) override;
};
