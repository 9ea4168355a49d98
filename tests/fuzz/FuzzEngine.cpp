#include "fuzz/FuzzEngine.h"

#include <cstdlib>

#include "engine/core/RuntimeClassManager.h"
#include "support/TestEngine.h"

void startFuzzEngine() {
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);
  RuntimeClassManager::getInstance()->sortClasses();
  static TestEngine engine;  // removes its folder when the fuzzer exits
  ErrorManager::setTestHook([](const std::string& message) { throw FatalError(message); });
}
