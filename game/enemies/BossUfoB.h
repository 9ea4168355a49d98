// The saucer of the fourth star system: four egg tubes that fan out volley by volley.
#pragma once

#include "game/enemies/BossUfo.h"

class BossUfoB : public BossUfo {
  KIV_DECLARE_CLASS()

 public:
  // The arms in the order of the references.
  enum Ref { OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT };

  BossUfoB();

  void aim(float speed) override;
  void fire() override;

  void construct();
  void local_construct();
};
