// The Utensil Poker, weapon type 6: hold interval 0.3 s, cost 0.125 per held shot. Its volley
// sweeps: successive volleys open and close their fan (the shot counter, which a joining client
// continues).
#pragma once

#include "game/weapons/Weapon.h"

class WeaponFork : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponFork();
  void serialize(Packet& packet) override;

  void local_fire(const Vec3& position) override;

  int32_t shotCounter = 0;
};
