// A taper beam in its colour: the red beam of a saucer's arm.
#pragma once

#include "game/weapons/BulletTaper.h"

class BulletTaperRed : public BulletTaper {
  KIV_DECLARE_CLASS()

 public:
  BulletTaperRed();
};
