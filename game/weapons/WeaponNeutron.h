// The Neutron Gun, weapon type 1.
// Its row of the type table: hold interval 0.35 s, cost 0.15 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponNeutron : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponNeutron();
};
