// The Vulcan Chaingun, weapon type 3: hold interval 0.095 s, cost 0.05 per held shot. It fires
// rays that alternate sides and sweep (the shot counter, which a joining client continues), with
// a blue muzzle flare.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponGatling : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float RAY_SPEED = 1000.0f;

  WeaponGatling();
  void serialize(Packet& packet) override;

  void local_fire(const Vec3& position) override;

  int32_t shotCounter = 0;
};
