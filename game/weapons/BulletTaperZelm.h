// A taper beam in its colour: the last boss's wide ray, 30 units wide at its source and scrolling twice as
// fast.
#pragma once

#include "game/weapons/BulletTaper.h"

class BulletTaperZelm : public BulletTaper {
  KIV_DECLARE_CLASS()

 public:
  BulletTaperZelm();
};
