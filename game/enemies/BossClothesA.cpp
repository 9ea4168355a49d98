/*
 * Supplies the numbers for eight deaths, with health from 1000 to 15000.
 */
#include "game/enemies/BossClothesA.h"

KIV_REGISTER_CLASS(BossClothesA, BossClothes, Hashed, &RuntimeClass::make<BossClothesA>);

BossClothesA::BossClothesA() {
  tuneClothes(75000, 7, 2000, 100.0f, 200.0f, 4.0, 5.0);
}
