// The saucer's arm with the purple bolts.
#pragma once

#include "game/enemies/UfoTentacle.h"

class TentacleE : public UfoTentacle {
  KIV_DECLARE_CLASS()

 public:
  TentacleE();

  void local_fire(const Vec3& position, float angle) override;
};
