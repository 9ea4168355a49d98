// A power-up: an atom that raises the ship's weapon one power level when collected, with the
// "Firepower" bonus. It falls slowly from where it appears; one that the game hands to one player
// shows that player's colour in a halo behind it.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/weapons/Collectible.h"

class CollectiblePowerup : public Collectible {
  KIV_DECLARE_CLASS()

 public:
  // The level that gives "Max power!".
  static constexpr int32_t TOP_LEVEL = 20;

  CollectiblePowerup();

  void tick(double time, double dt) override;
  // The halo of the player it is meant for, then the atom over it.
  void render() override;
  void serialize(Packet& packet) override;
  void local_onCollect(TargetArea* area) override;

  void construct(const Vec3& at);
  void local_construct(const Vec3& at);

  Texture* atomFrames;
  float phase;
  Renderable halo;
};
