// The Plasma Rifle, weapon type 5: hold interval 0.2 s, cost 0.13 per held shot. One beam
// straight ahead from (0, 20) that searches a sector of π/8 and grows in damage and strength
// with the level.
#pragma once

#include "game/weapons/WeaponContinuous.h"

class WeaponPlasma : public WeaponContinuous {
  KIV_DECLARE_CLASS()

 public:
  WeaponPlasma();

  void local_setPowerLevel(int32_t level) override;
};
