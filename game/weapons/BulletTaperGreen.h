// A taper beam in its colour: the sphere ship boss's four beams.
#pragma once

#include "game/weapons/BulletTaper.h"

class BulletTaperGreen : public BulletTaper {
  KIV_DECLARE_CLASS()

 public:
  BulletTaperGreen();
};
