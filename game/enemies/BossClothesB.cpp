/*
 * Supplies the numbers for ten deaths, with health from 1000 to 23500.
 */
#include "game/enemies/BossClothesB.h"

KIV_REGISTER_CLASS(BossClothesB, BossClothes, Hashed, &RuntimeClass::make<BossClothesB>);

BossClothesB::BossClothesB() {
  tuneClothes(300000, 9, 2500, 150.0f, 250.0f, 3.0, 4.0);
}
