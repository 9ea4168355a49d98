// The bugle's green laser: the laser's look on the texture "laserGreen" with green flares.
#pragma once

#include "game/weapons/EffectLaser.h"

class EffectLaserGreen : public EffectLaser {
 public:
  EffectLaserGreen(float x, float y, float z, float length, float angle, int level);
};
