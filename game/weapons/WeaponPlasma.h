// The Plasma Rifle, weapon type 5, a beam weapon.
// Its row of the type table: hold interval 0.2 s, cost 0.13 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/WeaponContinuous.h"

class WeaponPlasma : public WeaponContinuous {
  KIV_DECLARE_CLASS()

 public:
  WeaponPlasma();
};
