// A feather knocked out of a creature: it drifts out for a second, then falls, swaying ever wider,
// tumbles through its frames ever slower and shrinks away in the last 15 % of its life.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class EffectFeather : public Renderable {
 public:
  EffectFeather(float x, float y, float z, float angle, float distance);

  void tick(double time, double dt) override;

  Vec3 start;
  Vec3 end;
  double lifetime;   // 1.5 to 3 s
  double swayRate;   // radians per second
  double swayPhase;  // radians
  float size;
  Texture* frames;
  float frameRate;   // frame cycles per second, either way round
  float framePhase;  // in [0, 1)
};
