// A ship's super weapon: it spends the player's missiles one at a time. The ship keeps it, ticks
// it after its add-ons and its weapon, and draws it. Launching missiles and mines comes with the
// super weapons.
#pragma once

#include "game/core/GameObject.h"

class SuperWeapon : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  SuperWeapon();

  // The body of a launch on every machine; a plain super weapon launches nothing.
  virtual void local_fire(const Vec3& position) { (void)position; }

  void construct(PlayerInfo* newOwner);
  void fire(const Vec3& position);
  void local_construct(PlayerInfo* newOwner);
};
