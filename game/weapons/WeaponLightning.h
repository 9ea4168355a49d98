// The Lightning Frier, weapon type 4, a beam weapon.
// Its row of the type table: hold interval 0.2 s, cost 0.085 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/WeaponContinuous.h"

class WeaponLightning : public WeaponContinuous {
  KIV_DECLARE_CLASS()

 public:
  WeaponLightning();
};
