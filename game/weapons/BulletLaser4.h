// The laser's outlet of look 3: damage 400; it hits spheres up to 10 beside its line.
#pragma once

#include "game/weapons/BulletLaser.h"

class BulletLaser4 : public BulletLaser {
  KIV_DECLARE_CLASS()

 public:
  BulletLaser4();
};
