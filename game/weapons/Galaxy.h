// The spiral galaxy of the star maps: the galaxy picture at the origin and, every 0.1 to 1.0 s,
// a sparkle somewhere within 90 % of the logical screen around it. The first sparkle comes only
// after the second tick.
#pragma once

#include "engine/core/KivBase.h"

class Galaxy : public KivBase {
 public:
  Galaxy();

  void tick(double time, double dt) override;

  double nextGlintTime = 0.0;
};
