// A power-up: collecting it raises the ship's weapon one power level. It falls slowly from where
// it appears; the game hands some out to one player at the start of a wave.
#pragma once

#include "game/weapons/Collectible.h"

class CollectiblePowerup : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float FALL_SPEED = 64.0f;
  static constexpr int32_t TOP_LEVEL = 20;

  CollectiblePowerup();

  void local_onCollect(TargetArea* area) override;

  void construct(const Vec3& at);
  void local_construct(const Vec3& at);
};
