// The super weapon every ship carries: the missile, or the mine where the profile has unlocked it
// (local games only). Both go into the players' bullet layer.
#pragma once

#include "game/weapons/SuperWeapon.h"

class SuperWeaponDefault : public SuperWeapon {
  KIV_DECLARE_CLASS()

 public:
  SuperWeaponDefault();

  void local_fire(const Vec3& position, bool mine) override;
  // The current profile's unlock 5, which holds only in a local game.
  bool laysMine() const override;
};
