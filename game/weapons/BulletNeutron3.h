// The Neutron Gun's strongest shot: the most damage, the fastest and widest orb.
#pragma once

#include "game/weapons/BulletNeutron.h"

class BulletNeutron3 : public BulletNeutron {
  KIV_DECLARE_CLASS()

 public:
  BulletNeutron3();
};
