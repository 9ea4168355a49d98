// The base of the beam weapons (lightning and plasma). Their beams are attached to the weapon, one
// set per power level, made anew whenever the level is set. The weapon tells every machine when
// the fire control is accepted and when it is let go, so that the beams show and hide in step,
// and at each shot on the server every beam locks on and hits; no volley, no shot sound.
#pragma once

#include <cstdint>

#include "game/weapons/Weapon.h"

class BulletContinuous;

class WeaponContinuous : public Weapon {
  KIV_DECLARE_CLASS()

 public:
  WeaponContinuous();

  // On the server: every beam's shot in child order, then the ship's recoil.
  void shoot() override;
  void onStartFire() override;
  void onStopFire() override;
  // On every machine: each beam starts or stops firing, in child order.
  virtual void local_onStartFire();
  virtual void local_onStopFire();

  // One beam of a level: its outlet in the ship's frame, its direction as π/2 plus `turn` times
  // the kind's turn step, its damage and its strength. A pair is that beam, then its mirror.
  struct Beam {
    bool pair;
    float x, y;
    int8_t turn;
    int32_t damage;
    float strength;
  };
  struct BeamRow {
    int count;
    Beam beams[2];
  };
  using MakeBeam = BulletContinuous* (*)();

 protected:
  WeaponContinuous(int32_t weaponType, double hold, float shotCost);
  // The level, then the beams of its row in place of the old ones, on every machine.
  void rebuildBeams(int32_t level, const BeamRow* rows, MakeBeam make, float turnStep, float spread);
};
