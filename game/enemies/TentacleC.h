// The saucer's arm that shoots eggs.
#pragma once

#include "game/enemies/UfoTentacle.h"

class TentacleC : public UfoTentacle {
  KIV_DECLARE_CLASS()

 public:
  TentacleC();

  void local_fire(const Vec3& position, float angle) override;
};
