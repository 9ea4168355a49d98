// A spinning comet with a flickering tail that rises through the field in a straight line and
// bursts into coloured sparks; removed by the server once it is out and moving away.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"

class Comet : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  Comet();
  ~Comet() override;

  void tick(double time, double dt) override;
  // The tail under the comet.
  void render() override;
  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;

  void construct(const Vec3& at, float speed, float direction, float newScale);
  void local_construct(const Vec3& at, float speed, float direction, float newScale);

  float spin;
  float tailPhase;
  // Placed only where the comet is drawn.
  Renderable tail;
  Vec3 velocity;
};
