// The glowing ring that a ship wears from the moment it appears: it protects the ship for its
// lifetime, pulsing, and bursts outwards in its last eighth of pi seconds. The server ends it; the
// server's world never draws it.
#pragma once

#include "game/weapons/SpaceshipAddon.h"

class QuadAnnulus;

class SpawnShield : public SpaceshipAddon {
  KIV_DECLARE_CLASS()

 public:
  SpawnShield();

  // No timed state and no ticking children.
  void tick(double time, double dt) override;
  // The ring takes the colour of its player.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  void construct(PlayerInfo* newOwner, double duration);
  void local_construct(PlayerInfo* newOwner, double duration);

  double remaining = 0.0;

 private:
  QuadAnnulus* ring() const;
};
