// The Neutron Gun's middle shot: more damage, a little faster and wider than the plain orb.
#pragma once

#include "game/weapons/BulletNeutron.h"

class BulletNeutron2 : public BulletNeutron {
  KIV_DECLARE_CLASS()

 public:
  BulletNeutron2();
};
