// The Plasma Rifle's beam: a wave that travels along a band of plasma between two pink flares,
// noisy while it holds on.
#pragma once

#include "game/weapons/BulletContinuous.h"

class BulletPlasma : public BulletContinuous {
  KIV_DECLARE_CLASS()

 public:
  BulletPlasma();
};
