// A ship's primary weapon: its type, its power level, the hold and tap intervals and the cost per
// shot. A weapon is not a child of the ship: the ship keeps it, ticks it and draws it. On the
// server its tick decides the shots from the owner's fire control and the ship's blaster, and each
// shot is one call that makes every machine create the same bullets in the same order.
#pragma once

#include <cstdint>

#include "game/core/GameObject.h"

class PlayerObject;

class Weapon : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int TYPE_COUNT = 7;
  static constexpr int NO_TYPE = 7;

  // A new weapon of the type's class, not registered; fatal for a type outside 0..6.
  static Weapon* createByType(int type);
  static bool isValidType(int type) { return type >= 0 && type < TYPE_COUNT; }

  Weapon();
  // The fire rule on the server, then the children on every machine.
  void tick(double time, double dt) override;
  // A level below -1 never comes from a sound writer: the read fails.
  void serialize(Packet& packet) override;

  // One shot at the owner's ship.
  virtual void shoot();
  virtual void onStartFire() {}
  virtual void onStopFire() {}
  // The body of a shot, on every machine: the bullets of the kind. A plain weapon makes none.
  virtual void local_fire(const Vec3& position) { (void)position; }
  virtual void local_setPowerLevel(int32_t level);

  void construct(PlayerInfo* newOwner);
  void fire(const Vec3& position);
  void setPowerLevel(int32_t level);
  void local_construct(PlayerInfo* newOwner);

  int32_t type = NO_TYPE;
  double holdInterval = 1.0;
  double tapInterval = 0.1;
  double lastShotTime = 0.0;
  double heldTime = 0.0;
  float cost = 0.0f;
  bool bFiring = false;
  int32_t powerLevel = -1;

 protected:
  Weapon(int32_t weaponType, double hold, float shotCost);
  // The owner's ship, or null.
  PlayerObject* ownerShip() const;
  // The ship's recoil of a volley, on every machine.
  void kick(float distance, float rate);

 private:
  void decideShot(double time, double dt);
};
