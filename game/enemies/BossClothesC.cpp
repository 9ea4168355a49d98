/*
 * Supplies the numbers for twelve deaths, with health from 1000 to 34000.
 */
#include "game/enemies/BossClothesC.h"

KIV_REGISTER_CLASS(BossClothesC, BossClothes, Hashed, &RuntimeClass::make<BossClothesC>);

BossClothesC::BossClothesC() {
  tuneClothes(600000, 11, 3000, 200.0f, 300.0f, 2.0, 3.0);
}
