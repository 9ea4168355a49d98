/*
 * Sets up a variant by numbers alone, at 0.7 of the full size with 40000 health, but a path speed
 * of 100.
 */
#include "game/enemies/BossVorpletC.h"

KIV_REGISTER_CLASS(BossVorpletC, BossVorplet, Hashed, &RuntimeClass::make<BossVorpletC>);

BossVorpletC::BossVorpletC() {
  tune(100000, 40000, 100.0f, 50.0f, 250.0f, 0.7f, 0.5, 2.0, 3.0, -100.0f);
  setDrop(DROP_POWERUP, 0.5f, 1);
  setDrop(DROP_GIFT, 1.0f, 1);
  setDrop(DROP_FOOD_7, 1.0f, 1);
  setDrop(DROP_FOOD_6, 1.0f, 1);
  setDrop(DROP_FOOD_SMALL, 1.0f, 1);
  setDrop(DROP_FOOD_0, 1.0f, 3);
}
