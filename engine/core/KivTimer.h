// The frame limiter: at the end of every frame it waits, without spinning, until one period has
// passed since the end of the previous wait. Its two time stamps are the game's frame clock.
#pragma once

#include "platform/Clock.h"

class KivTimer {
 public:
  // The period is clamped to 1/400 s .. 1 s, wherever it comes from.
  void init(double newPeriod);
  void wait();

  static double clampPeriod(double p);

  double lastTime = 0.0;
  double previousTime = 0.0;
  double period = 0.0;
  double accuracy = 0.0;
  plat::clock::OneShotEvent event;
};
