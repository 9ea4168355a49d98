// A rocket that, on its first server tick, curves towards a random player's ship as it is then and
// flies 100 past it; at the end of its path it explodes without points.
#pragma once

#include "game/enemies/Rocket.h"

class RocketGuided : public Rocket {
  KIV_DECLARE_CLASS()

 public:
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  void construct(float newSpeed);
  void local_construct(float newSpeed);

  bool bGuided = true;
  float speed = 0.0f;
};
