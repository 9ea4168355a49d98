// The Ion Blaster's strong shot: twice the damage and a wider reach than the plain one.
#pragma once

#include "game/weapons/BulletDefault.h"

class BulletDefault2 : public BulletDefault {
  KIV_DECLARE_CLASS()

 public:
  BulletDefault2();
};
