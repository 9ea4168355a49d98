// The clothed boss of the eighth star system: nine garments.
#pragma once

#include "game/enemies/BossClothes.h"

class BossClothesB : public BossClothes {
  KIV_DECLARE_CLASS()

 public:
  BossClothesB();
};
