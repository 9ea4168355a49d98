// The frame limiter: at the end of every frame it waits, without spinning, until one period has
// passed since the end of the previous wait. Its two time stamps are the game's frame clock.
#pragma once

#include "platform/Clock.h"

class KivTimer {
 public:
  // The period is clamped to these, wherever it comes from. Ten frames a second at the least:
  // start-up takes a frame for each of its resources, and a close request waits for a frame.
  static constexpr double SHORTEST_PERIOD = 1.0 / 400.0;
  static constexpr double LONGEST_PERIOD = 0.1;

  void init(double newPeriod);
  void wait();

  static double clampPeriod(double p);

  double lastTime = 0.0;
  double previousTime = 0.0;
  double period = 0.0;
  double accuracy = 0.0;
  plat::clock::OneShotEvent event;
};
