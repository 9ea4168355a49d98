// The saucer's arm with the purple bolts.
#pragma once

#include "game/enemies/UfoTentacle.h"

class TentacleE : public UfoTentacle {
  KIV_DECLARE_CLASS()

 public:
  TentacleE();
};
