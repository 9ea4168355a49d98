// A ship's super weapon: it spends the player's missiles one at a time, on each fresh press of the
// super-weapon control while the ship is in play, whatever the blaster's heat. The ship keeps it,
// ticks it after its add-ons and its weapon, and draws it.
//
// What a launch lays is decided once, by the server, and travels with the launch, so every machine
// (and a recording played back) makes the same object of the same class.
#pragma once

#include "game/core/GameObject.h"

class SuperWeapon : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  SuperWeapon();

  // The children, then on the server the launch rule.
  void tick(double time, double dt) override;

  // The body of a launch on every machine; a plain super weapon launches nothing.
  virtual void local_fire(const Vec3& position, bool mine) {
    (void)position;
    (void)mine;
  }
  // The server's choice for the next launch: a mine instead of a missile.
  virtual bool laysMine() const { return false; }

  void construct(PlayerInfo* newOwner);
  void fire(const Vec3& position);
  void local_construct(PlayerInfo* newOwner);
};
