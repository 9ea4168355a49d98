// What the creatures and some of their vehicles drop on the ships: a bullet that flies straight,
// hits the first ship sphere it passes, breaks at the bottom of the field, and is gone once out of
// view. Laid on every machine inside the attacker's attack body; only the server decides its hits,
// its splat and its end.
#pragma once

#include "game/weapons/Bullet.h"

class Egg : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  // Below splatLevel - SPLAT_DEPTH it breaks.
  static constexpr float SPLAT_DEPTH = 250.0f;

  Egg();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // Inside a body that runs everywhere (the attacker's attack body), as fireAtShips makes shots.
  static Egg* lay(const Vec3& at, float angle, float speed, bool plain, bool dark);
  // The skin of "egg" that the two look flags choose: (plain ? 0 : 1) + (dark ? 2 : 0).
  static int32_t skinFor(bool plain, bool dark);

  void construct(const Vec3& at, float angle, float speed, bool plain, bool dark);
  void onSplat();
  void local_construct(const Vec3& at, float angle, float speed, bool plain, bool dark);
  // On the clients: the broken egg where it fell, with its sound.
  void local_onSplat();

  Vec3 velocity;
  // In [-16, 0), so that the eggs break over a band rather than on one line.
  float splatLevel;
};
