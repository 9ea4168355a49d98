// The clothed boss of the third star system: seven garments.
#pragma once

#include "game/enemies/BossClothes.h"

class BossClothesA : public BossClothes {
  KIV_DECLARE_CLASS()

 public:
  BossClothesA();
};
