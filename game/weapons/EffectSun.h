// The sun of the story scenes, its corona turning slowly behind it and breathing in and out. The
// scene places and scales it; it lasts as long as the scene.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectSun : public Renderable {
 public:
  EffectSun();

  void tick(double time, double dt) override;
  // The corona (above the lowest detail level), then the sun.
  void render() override;

  Renderable corona;
  float coronaAngle = 0.0f;
};
