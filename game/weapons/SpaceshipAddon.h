// An object that rides with a player's ship as a child of the ship's add-on node: the spawn
// shield and the shields that circle the ship. While any add-on protects the ship, the ship takes
// no hit and makes no crash test.
#pragma once

#include "game/core/GameObject.h"

class SpaceshipAddon : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  SpaceshipAddon();

  void construct(PlayerInfo* newOwner);
  void local_construct(PlayerInfo* newOwner);

  bool bProtecting = false;
};
