// The Ion Blaster, weapon type 0.
// Its row of the type table: hold interval 0.25 s, cost 0.125 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponDefault : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponDefault();
};
