/*
 * Sets up a variant by numbers alone, with pauses of 0.25 to 1.5 between attacks and a roaming
 * rectangle reaching down to -100.
 */
#include "game/enemies/BossVorpletB.h"

KIV_REGISTER_CLASS(BossVorpletB, BossVorplet, Hashed, &RuntimeClass::make<BossVorpletB>);

BossVorpletB::BossVorpletB() {
  tune(100000, 60000, 80.0f, 50.0f, 200.0f, 1.0f, 0.25, 1.5, 3.0, -100.0f);
  setDrop(DROP_GIFT, 1.0f, 1);
  setDrop(DROP_FOOD_8, 1.0f, 1);
  setDrop(DROP_FOOD_7, 1.0f, 1);
  setDrop(DROP_FOOD_6, 1.0f, 1);
  setDrop(DROP_FOOD_SMALL, 1.0f, 1);
  setDrop(DROP_FOOD_0, 1.0f, 5);
}
