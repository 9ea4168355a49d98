// The Laser Cannon, weapon type 2.
// Its row of the type table: hold interval 0.35 s, cost 0.175 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponLaser : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponLaser();
};
