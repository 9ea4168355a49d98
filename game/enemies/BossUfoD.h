// The saucer of the tenth star system: two red beams, two lasers and two egg tubes.
#pragma once

#include "game/enemies/BossUfo.h"

class BossUfoD : public BossUfo {
  KIV_DECLARE_CLASS()

 public:
  // The arms in the order of the references.
  enum Ref { BEAM_LEFT, OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT, BEAM_RIGHT };

  BossUfoD();

  void aim(float speed) override;
  void fire() override;

  void construct();
  void local_construct();
};
