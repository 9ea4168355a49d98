#include "engine/core/DataPath.h"

#include "platform/Sys.h"

std::string getDataPath() {
  std::string base = plat::sys::getEnv("U3_APP_DATA_PATH");
  return base.empty() ? std::string("./") : base + "/";
}
