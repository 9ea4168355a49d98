// The Vulcan Chaingun's middle ray: more damage and a thicker line than the plain one.
#pragma once

#include "game/weapons/BulletGatling.h"

class BulletGatling2 : public BulletGatling {
  KIV_DECLARE_CLASS()

 public:
  BulletGatling2();
};
