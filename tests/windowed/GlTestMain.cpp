// The graphics tests again, through the real device: an SDL window with its OpenGL context under a
// virtual X server. Every test that draws reads back what this device drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/RuntimeClassManager.h"
#include "platform/App.h"

int main(int argc, char** argv) {
  unsetenv("PLAT_VIDEO");
  setenv("PLAT_MSGBOX", "log", 1);
  setenv("PLAT_AUDIO", "null", 1);  // the widgets' clicks make no sound
  testing::InitGoogleTest(&argc, argv);
  RuntimeClassManager::getInstance()->sortClasses();
  plat::Window* window = plat::Window::createMain("VQ4YornGraphicsTest", true);
  if (window == nullptr || window->nativeHandle() == nullptr) {
    std::fprintf(stderr, "No SDL window: these tests need a display.\n");
    return 1;
  }
  window->show();
  return RUN_ALL_TESTS();
}
