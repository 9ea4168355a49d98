#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Process.h"

// Runs under a virtual X server: the real window opens and its close button ends the game.
TEST(Window, TheCloseButtonEndsTheGameCleanly) {
  char tmpl[] = "/tmp/vq4win.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string exe = copyExecutable(dir, "VQ4YornWindowTest");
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

namespace {

uint32_t readLE32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

std::string screenshotIn(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("VQ4Yorn ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp")
      return name;
  }
  return {};
}

}  // namespace

// F9 in the real window writes the back buffer as a BMP beside the game: the blank first screen.
TEST(Window, F9SavesTheScreenAsABitmap) {
  char tmpl[] = "/tmp/vq4shot.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string exe = copyExecutable(dir, "VQ4YornShotTest");
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", "Entering game loop.", 30)) << game.wait(0.1).err;
  std::string shot;
  for (int attempt = 0; attempt < 40 && shot.empty(); ++attempt) {
    std::system("xdotool key F9");
    waitForFile(dir + "/none", "x", 0.25);
    shot = screenshotIn(dir);
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot";
  std::string bmp;
  for (int attempt = 0; attempt < 50 && bmp.size() < 54 + 800 * 600 * 3; ++attempt) {
    bmp = readTextFile(dir + "/" + shot);
    waitForFile(dir + "/none", "x", 0.1);
  }
  ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(readLE32(bmp, 18), 800u);
  EXPECT_EQ(readLE32(bmp, 22), 600u);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(bmp.substr(54 + 300 * 2400 + 1200, 3), std::string(3, '\0'));  // the blank screen is black
  std::system((std::string(VQ4_XCLOSE) + " VQ4Yorn").c_str());
  EXPECT_EQ(game.wait(10).exitCode, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
