// A gift box carrying one of the seven weapon types: collecting it installs that weapon, one
// power level higher when the ship already has it, with the weapon's bonus. It falls slowly from
// where it appears; on the clients the box turns, its bow with it, in the weapon's colours.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/weapons/Collectible.h"

class CollectibleGift : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  // The level that gives "Max power!".
  static constexpr int32_t TOP_LEVEL = 20;
  struct Colours {
    uint32_t box, bow;
  };
  // Fatal for a type that is not a weapon's.
  static const Colours& coloursOf(int32_t weaponType);

  CollectibleGift();

  void tick(double time, double dt) override;
  // The box, then the bow over it.
  void render() override;
  void serialize(Packet& packet) override;
  // The weapon's colours.
  void netPostReplicate() override;
  void local_onCollect(TargetArea* area) override;

  void construct(int32_t type, const Vec3& at);
  void local_construct(int32_t type, const Vec3& at);

  Texture* boxFrames;
  Texture* bowFrames;
  Renderable bow;
  float phase;
  int32_t weaponType = 7;
};
