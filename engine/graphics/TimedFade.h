// A skin shown for a lifetime, after an optional delay, fading in and out by alpha; it marks itself
// dead at the end. All times are seconds.
#pragma once

#include "engine/graphics/Renderable.h"

class TimedFade : public Renderable {
 public:
  TimedFade();

  // Ticks its state and children first, then ages the skin.
  void tick(double time, double dt) override;
  void render() override;

  double delay = 0.0;
  double lifetime = 999999.0;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  double time = 0.0;  // lived after the delay
};
