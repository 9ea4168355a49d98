// The saucer's arm with the red tapered beam.
#pragma once

#include "game/enemies/UfoTentacle.h"

class TentacleB : public UfoTentacle {
  KIV_DECLARE_CLASS()

 public:
  TentacleB();

  void local_fire(const Vec3& position, float angle) override;
};
