// The Utensil Poker, weapon type 6.
// Its row of the type table: hold interval 0.3 s, cost 0.125 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponFork : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponFork();
  void serialize(Packet& packet) override;

  int32_t shotCounter = 0;
};
