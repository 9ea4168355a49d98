// The black hole of a story scene: it opens over 2 s, turning clockwise, while ever more streaks
// of matter fall into it, up to 25. It lasts as long as its scene.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectBlackHole : public Renderable {
 public:
  static constexpr int MAX_PARTICLES = 25;

  EffectBlackHole(float x, float y, float z);

  void tick(double time, double dt) override;
  // The streaks, then the hole over them.
  void render() override;

  // The streaks it asks for after t seconds: (2t + 1)^2, at most MAX_PARTICLES.
  static int targetCount(double t);

  Vec3 centre;
};
