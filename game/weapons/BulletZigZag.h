// The flying saucer's zigzag bolt. It flies exactly as the purple bolt does and differs only in its
// look, so it borrows that bolt's flight; on the wire it is a bullet of its own, with its own
// construct call.
#pragma once

#include "game/weapons/BulletPurpleBolt.h"

class BulletZigZag : public BulletPurpleBolt {
  KIV_DECLARE_CLASS()

 public:
  BulletZigZag();

  void construct(float x, float y, float z, float newHeading, float newSpeed) override;
};
