// The super weapon every ship carries: the missile, or the mine where the profile has unlocked
// it. Its launches come with the super weapons.
#pragma once

#include "game/weapons/SuperWeapon.h"

class SuperWeaponDefault : public SuperWeapon {
  KIV_DECLARE_CLASS()

 public:
  SuperWeaponDefault();
};
