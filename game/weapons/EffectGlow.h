// A soft glow that swells and fades back in one second while it turns.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectGlow : public Renderable {
 public:
  EffectGlow(float x, float y, float z);

  void tick(double time, double dt) override;

  float progress = 0.0f;
  float rate = 1.0f;
};
