// The saucer of the seventh star system: a red beam and four bolt guns.
#pragma once

#include "game/enemies/BossUfo.h"

class BossUfoC : public BossUfo {
  KIV_DECLARE_CLASS()

 public:
  // The arms in the order of the references.
  enum Ref { CENTRE, OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT };

  BossUfoC();

  void aim(float speed) override;
  void fire() override;

  void construct();
  void local_construct();
};
