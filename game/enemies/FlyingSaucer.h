// A saucer of four sizes that spins, hums once when it first shows and crosses the field along its
// navigator, dropping zigzag bolts straight down in bursts that grow with the star system.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class Texture;

class FlyingSaucer : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t VARIANTS = 4;

  FlyingSaucer();

  void tick(double time, double dt) override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(int32_t newVariant);
  void local_construct(int32_t newVariant);

  float boltSpeed = 256.0f;
  bool bEngineSoundPending = true;
  int32_t variant = 0;
  Texture* texture;
  float animPhase;
};
