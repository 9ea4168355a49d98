// The mine that the super weapon lays instead of a missile where the profile has unlocked it: it
// stays where the ship was, shows a flare burst, and after a second's fuse blows up with the
// missile's blast. The server times the fuse and removes the mine.
#pragma once

#include "game/core/GameObject.h"

class SuperMine : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  SuperMine();

  // The fuse on the server, then the children (the flare burst) on every machine.
  void tick(double time, double dt) override;

  void construct(PlayerInfo* newOwner, const Vec3& at);
  void explode();
  void local_construct(PlayerInfo* newOwner, const Vec3& at);
  void local_explode();

  // Not sent: only the server's counts.
  double fuse = 1.0;
};
