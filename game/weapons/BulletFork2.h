// The Utensil Poker's strong shot: half as much damage again as the plain fork.
#pragma once

#include "game/weapons/BulletFork.h"

class BulletFork2 : public BulletFork {
  KIV_DECLARE_CLASS()

 public:
  BulletFork2();
};
