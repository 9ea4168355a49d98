// The base of the beam weapons (lightning and plasma): it tells every machine when the fire
// control is accepted and let go, so that the beams attached to the weapon switch on and off.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponContinuous : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponContinuous();

  void onStartFire() override;
  void onStopFire() override;
  // On every machine: the weapon's beams, which come with the beam weapons, start or stop; a
  // weapon without beams has nothing to switch.
  virtual void local_onStartFire() {}
  virtual void local_onStopFire() {}

 protected:
  WeaponContinuous(int32_t weaponType, double hold, float shotCost);
};
