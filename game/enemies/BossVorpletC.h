// One of the four smaller clones of the ninth star system.
#pragma once

#include "game/enemies/BossVorplet.h"

class BossVorpletC : public BossVorplet {
  KIV_DECLARE_CLASS()

 public:
  BossVorpletC();
};
