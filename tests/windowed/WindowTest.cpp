#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Process.h"

// Runs under a virtual X server: the real window opens and its close button ends the game.
TEST(Window, TheCloseButtonEndsTheGameCleanly) {
  char tmpl[] = "/tmp/vq4win.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string exe = copyExecutable(dir, "VQ4YornWindowTest" + std::to_string(getpid()));
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", "Entering game loop.", 20)) << game.wait(0.1).err;
  bool closed = false;
  for (int attempt = 0; attempt < 50 && !closed; ++attempt) {
    closed = std::system((std::string(VQ4_XCLOSE) + " VQ4Yorn").c_str()) == 0;
    if (!closed) waitForFile(dir + "/none", "x", 0.1);
  }
  EXPECT_TRUE(closed) << "no window titled VQ4Yorn";
  ProcessResult r = game.wait(10);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readTextFile(dir + "/VQ4Yorn.log").find("Kiv::~Kiv(): Done. Clean exit."), std::string::npos);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
