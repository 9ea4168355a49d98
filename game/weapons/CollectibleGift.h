// A gift box carrying one of the seven weapon types: collecting it installs that weapon, one
// power level higher when the ship already has it. It falls slowly from where it appears.
#pragma once

#include <cstdint>

#include "game/weapons/Collectible.h"

class CollectibleGift : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float FALL_SPEED = 64.0f;
  static constexpr int32_t TOP_LEVEL = 20;

  CollectibleGift();

  void serialize(Packet& packet) override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t type, const Vec3& at);
  void local_construct(int32_t type, const Vec3& at);

  int32_t weaponType = 7;
};
