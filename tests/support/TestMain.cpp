#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/RuntimeClassManager.h"

int main(int argc, char** argv) {
  // Tests run headless: no window, boxes go to standard error, sound goes to the null device
  // that tests advance by hand, web pages go to standard error instead of a browser.
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);
  setenv("PLAT_BROWSER", "log", 1);
  testing::InitGoogleTest(&argc, argv);
  RuntimeClassManager::getInstance()->sortClasses();
  return RUN_ALL_TESTS();
}
