// A food item: it jumps out of a dying enemy, falls, and gives its points and food (fifty food
// make a missile). Kinds 0 to 8, the later worth more.
#pragma once

#include <cstdint>

#include "game/weapons/Collectible.h"

class CollectibleFood : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int KINDS = 9;
  // The food and the points of a kind; fatal outside the table.
  static int32_t foodValueFor(int32_t kind);
  static int32_t pointsFor(int32_t kind);

  CollectibleFood();

  void serialize(Packet& packet) override;
  void netPostReplicate() override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t kind, const Vec3& at);
  void local_construct(int32_t kind, const Vec3& at);

  int32_t foodType = KINDS;
  int32_t foodValue = 0;
};
