// The Ion Blaster, weapon type 0: hold interval 0.25 s, cost 0.125 per held shot. Its volley
// grows with the power level from one bolt to seven, the stronger bolts taking the middle first.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponDefault : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponDefault();

  void local_fire(const Vec3& position) override;
};
