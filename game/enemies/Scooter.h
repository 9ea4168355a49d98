// A small enemy that follows its navigator, shows the sprite of its heading and leaves a trail of
// exhaust puffs. No wave makes one; only its class's factory does.
#pragma once

#include "game/core/Enemy.h"

class Texture;

class Scooter : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  Scooter();

  void tick(double time, double dt) override;

  void construct();
  void local_construct();

  // The heading's sprite of n: the last of n + 1 sectors wraps to the first.
  static int32_t frameFor(float heading, int32_t n);

  // Null when the data set has no pictures of it: it flies unseen.
  Texture* texture;
  double smokeTimer = 0.0;
  double smokeInterval = 0.05;
};
