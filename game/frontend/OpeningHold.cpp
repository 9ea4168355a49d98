/*
 * Asks the environment on each call; an empty value holds nothing.
 */
#include "game/frontend/OpeningHold.h"

#include "platform/Sys.h"

bool openingHeld() {
  return !plat::sys::getEnv("VQ4_HOLD_OPENING").empty();
}
