// The Vulcan Chaingun's strongest ray: the most damage, drawn at the sprite's full thickness.
#pragma once

#include "game/weapons/BulletGatling.h"

class BulletGatling3 : public BulletGatling {
  KIV_DECLARE_CLASS()

 public:
  BulletGatling3();
};
