// A streak of energy falling into a centre from a distance along an angle: its head reaches the
// centre in a quarter of a second, its tail a quarter of a second later, and then it is gone.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectEnergyPull : public Renderable {
 public:
  EffectEnergyPull(float cx, float cy, float cz, float distance, float angle);

  void tick(double time, double dt) override;

  Vec3 centre;
  float angle;
  float distance;
};
