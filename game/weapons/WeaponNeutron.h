// The Neutron Gun, weapon type 1: hold interval 0.35 s, cost 0.15 per held shot. Its volley of
// straight orbs widens and strengthens with the power level.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponNeutron : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponNeutron();

  void local_fire(const Vec3& position) override;
};
