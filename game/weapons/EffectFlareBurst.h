// The super mine's charging glow: two big flares turning against each other that open over 2 s,
// with ever more streaks of energy falling into them, up to 50. It lasts as long as its owner.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectFlareBurst : public Renderable {
 public:
  static constexpr int MAX_STREAKS = 50;

  EffectFlareBurst(float x, float y, float z, double rate);

  void tick(double time, double dt) override;
  // The back flare, the streaks, then the front flare (this one).
  void render() override;

  // The streaks it asks for after t seconds: (rate t + 1)^2, at most MAX_STREAKS.
  int targetCount(double t) const;

  Vec3 centre;
  Renderable back;
  double rate;
};
