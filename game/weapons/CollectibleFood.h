// A food item: it jumps out of a dying enemy, falls spinning, bounces off the side edges and the
// floor, and gives its points and food (fifty food make a missile). Types 0 to 8; the last also
// gives the "Super size me!" bonus.
#pragma once

#include <cstdint>

#include "game/weapons/Collectible.h"

class CollectibleFood : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int KINDS = 9;
  static bool isValidType(int32_t type) { return type >= 0 && type < KINDS; }
  // The food and the points of a type; fatal outside the table.
  static int32_t foodValueFor(int32_t type);
  static int32_t pointsFor(int32_t type);

  CollectibleFood();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // The type's sprite, food and points; the wave counts the food.
  void netPostReplicate() override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t type, const Vec3& at);
  void bounce(const Vec3& at, const Vec3& newVelocity);
  void local_construct(int32_t type, const Vec3& at);
  void local_bounce(const Vec3& at, const Vec3& newVelocity);

  int32_t foodValue = 0;
  int32_t foodType = KINDS;
  // Each machine spins its copy its own way.
  float spinSpeed;
  float spinAngle;
};
