// The Lightning Frier, weapon type 4: hold interval 0.2 s, cost 0.085 per held shot. Its bolts
// search a sector of π/16: one that grows stronger up to level 5, a pair leaning out from level
// 6, and from level 20 the pair further back with a third bolt in the middle.
#pragma once

#include "game/weapons/WeaponContinuous.h"

class WeaponLightning : public WeaponContinuous {
  KIV_DECLARE_CLASS()

 public:
  WeaponLightning();

  void local_setPowerLevel(int32_t level) override;
};
