// The Laser Cannon, weapon type 2: hold interval 0.35 s, cost 0.175 per held shot. Its outlets
// are beams attached to it, one set per power level, made anew whenever the level is set; a shot
// makes every outlet cast its beam, and its call only brings the sound to the clients.
#pragma once

#include "game/weapons/Weapon.h"

class WeaponLaser : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponLaser();

  // On the server: the sound's call, each outlet's beam in child order, the ship's recoil.
  void shoot() override;
  // The sound, on the machines that play sounds; it rises with the level.
  void local_fire(const Vec3& position) override;
  // The level, then the outlets of the level in place of the old ones, on every machine.
  void local_setPowerLevel(int32_t level) override;
};
