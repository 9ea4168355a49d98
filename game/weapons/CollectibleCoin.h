// A coin: it jumps out of a dying enemy in a random direction, falls, and gives its points.
// Kinds 0 bronze (100), 1 silver (1000), 2 gold (10000).
#pragma once

#include <cstdint>

#include "game/weapons/Collectible.h"

class CollectibleCoin : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int KINDS = 3;
  static int32_t pointsFor(int32_t kind);

  CollectibleCoin();

  void serialize(Packet& packet) override;
  void netPostReplicate() override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t kind, const Vec3& at);
  void local_construct(int32_t kind, const Vec3& at);

  int32_t coinType = KINDS;
};
