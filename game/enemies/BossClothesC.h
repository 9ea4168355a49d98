// The clothed boss of the eleventh star system: all eleven garments.
#pragma once

#include "game/enemies/BossClothes.h"

class BossClothesC : public BossClothes {
  KIV_DECLARE_CLASS()

 public:
  BossClothesC();
};
