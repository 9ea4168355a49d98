// An egg that fell to the bottom of the field breaking open: the frames of its splat played once,
// a little faster or slower for each egg, then it is gone.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class EffectEggBreak : public Renderable {
 public:
  EffectEggBreak(float x, float y, float z);

  void tick(double time, double dt) override;

  Texture* frames;
  float progress = 0.0f;  // 0 at the start, 1 at the end
  float rate;             // progress per second, 0.75 to 1.5
};
