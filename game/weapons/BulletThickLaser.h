// An enemy's ray without owner: it grows out of its muzzle, searches the ships' spheres, and
// shows a long green flare where it hits.
#pragma once

#include "game/weapons/BulletFast.h"

class BulletThickLaser : public BulletFast {
  KIV_DECLARE_CLASS()

 public:
  BulletThickLaser();

  void local_onCollideAt(TargetArea* area, const Vec3& at) override;
};
