// A coin: it jumps out of a dying enemy in a random direction, falls, bounces off the side edges
// and the floor, spins on the clients and gives its points. Types 0 bronze (100), 1 silver (1000),
// 2 gold (10000).
#pragma once

#include <cstdint>

#include "game/weapons/Collectible.h"

class CollectibleCoin : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int KINDS = 3;
  struct Look {
    int32_t points;
    uint32_t colour;
    float scale;
  };
  static bool isValidType(int32_t type) { return type >= 0 && type < KINDS; }
  // Fatal outside the table.
  static const Look& lookOf(int32_t type);
  static int32_t pointsFor(int32_t type) { return lookOf(type).points; }

  CollectibleCoin();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // The type's points, colour and size.
  void netPostReplicate() override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t type, const Vec3& at);
  void bounce(const Vec3& at, const Vec3& newVelocity);
  void local_construct(int32_t type, const Vec3& at);
  void local_bounce(const Vec3& at, const Vec3& newVelocity);

  int32_t coinType = KINDS;
  Texture* coinFrames;
  float phase;
};
