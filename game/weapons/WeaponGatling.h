// The Vulcan Chaingun, weapon type 3.
// Its row of the type table: hold interval 0.095 s, cost 0.05 per held shot. The shots
// themselves come with the weapons.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponGatling : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponGatling();
  void serialize(Packet& packet) override;

  int32_t shotCounter = 0;
};
