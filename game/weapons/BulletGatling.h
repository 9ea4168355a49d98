// The Vulcan Chaingun's ray: drawn whole from its first frame, it hits an enemy sphere once with a
// small white flare.
#pragma once

#include "game/weapons/BulletFast.h"

class BulletGatling : public BulletFast {
  KIV_DECLARE_CLASS()

 public:
  BulletGatling();

  void local_onCollideAt(TargetArea* area, const Vec3& at) override;

 protected:
  BulletGatling(int32_t newDamage, float newWidth);
};
