// A gift box of a random colour with a ribbon that drifts across the field in the bonus wave,
// spinning; shot open it rings sleigh bells and drops coins, more for bigger boxes. The server
// removes it once it is out and moving away.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"

class Present : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  Present();
  ~Present() override;

  void tick(double time, double dt) override;
  // The box, then the ribbon over it.
  void render() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;

  void construct(const Vec3& at, float speed, float direction, float newScale);
  void local_construct(const Vec3& at, float speed, float direction, float newScale);

  float spin;
  Vec3 velocity;
  Renderable ribbon;
};
