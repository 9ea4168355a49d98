// The laser's outlet of look 2: damage 300; it hits spheres up to 8 beside its line.
#pragma once

#include "game/weapons/BulletLaser.h"

class BulletLaser3 : public BulletLaser {
  KIV_DECLARE_CLASS()

 public:
  BulletLaser3();
};
