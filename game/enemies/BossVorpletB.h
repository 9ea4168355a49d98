// One of the twins of the sixth star system: faster, with eggs in quick succession.
#pragma once

#include "game/enemies/BossVorplet.h"

class BossVorpletB : public BossVorplet {
  KIV_DECLARE_CLASS()

 public:
  BossVorpletB();
};
