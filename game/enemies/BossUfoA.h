// The saucer of the first star system: a red beam in the middle and two lasers.
#pragma once

#include "game/enemies/BossUfo.h"

class BossUfoA : public BossUfo {
  KIV_DECLARE_CLASS()

 public:
  // The arms in the order of the references.
  enum Ref { CENTRE, LEFT, RIGHT };

  BossUfoA();

  void aim(float speed) override;
  void fire() override;

  void construct();
  void local_construct();
};
