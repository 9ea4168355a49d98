// The Lightning Frier's beam: a jittering bolt between two white flares that crackles while it
// searches and hums while it holds on.
#pragma once

#include "game/weapons/BulletContinuous.h"

class BulletLightning : public BulletContinuous {
  KIV_DECLARE_CLASS()

 public:
  BulletLightning();
};
