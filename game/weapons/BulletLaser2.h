// The laser's outlet of look 1: damage 200; it hits spheres up to 6 beside its line.
#pragma once

#include "game/weapons/BulletLaser.h"

class BulletLaser2 : public BulletLaser {
  KIV_DECLARE_CLASS()

 public:
  BulletLaser2();
};
