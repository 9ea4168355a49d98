/*
 * Asks the platform layer for the folder on every call.
 */
#include "engine/core/DataPath.h"

#include "platform/Places.h"

std::string getDataPath() {
  return plat::places::dataFolder();
}
