// The real start-up in a window under a virtual X server: the log in its order, every resource of
// the list loaded, the progress bar on screen while they load, and the close button saving all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ResourceList.h"
#include "support/Process.h"

namespace {

std::string bitmapIn(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("VQ4Yorn ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp")
      return name;
  }
  return {};
}

// The lines in this order, each after the one before; the first one missing, or empty.
std::string firstMissing(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    at = log.find(line + "\r\n", at);
    if (at == std::string::npos) return line;
    at += line.size();
  }
  return {};
}

}  // namespace

TEST(StartupWindow, TheBarShowsWhileEveryResourceLoadsAndTheCloseButtonSavesEverything) {
  char tmpl[] = "/tmp/vq4start.XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string exe = copyExecutable(dir, "VQ4YornStartTest");
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", "Global::loadStuff(): Loading resources...", 30))
      << game.wait(0.1).err;
  // The loading takes at least one frame per resource, seconds in all: F9 saves one of its frames.
  std::string shot;
  for (int attempt = 0; attempt < 20 && shot.empty(); ++attempt) {
    std::system("xdotool keydown F9 sleep 0.1 keyup F9");
    shot = bitmapIn(dir);
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot";
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", "Entering game loop.", 30)) << game.wait(0.1).err;
  std::string bmp = readTextFile(dir + "/" + shot);
  ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
  // The bar lies across the screen's centre; the blank screen after the loading is black.
  int lit = 0;
  for (int y = 280; y < 320; ++y)
    for (int x = 250; x < 550; ++x)
      for (int c = 0; c < 3; ++c) lit += bmp[54 + static_cast<size_t>(599 - y) * 2400 + x * 3 + c] != 0;
  EXPECT_GT(lit, 1000) << shot;

  bool closed = false;
  for (int attempt = 0; attempt < 50 && !closed; ++attempt) {
    closed = std::system((std::string(VQ4_XCLOSE) + " VQ4Yorn").c_str()) == 0;
    if (!closed) waitForFile(dir + "/none", "x", 0.1);
  }
  EXPECT_TRUE(closed);
  ProcessResult r = game.wait(10);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  std::vector<std::string> lines = {"Application: VQ4Yorn version 3.20",
                                    "Console::Console(): Starting Console...",
                                    "Kiv::Kiv(): Started.",
                                    "NetConnection::initWSA(): Done.",
                                    "Global::loadStuff(): Loading resources...",
                                    "Texture::Texture(): Loading texture 'system/progressbar.tga'..."};
  for (int i = 0; i < kMusicResourceCount; ++i)
    lines.push_back(std::string("SoundStream::SoundStream(): Creating stream for '") + kMusicResources[i].file + "'.");
  for (int i = 0; i < kJingleResourceCount; ++i)
    lines.push_back(std::string("Sound::Sound(): Loading sound file '") + kJingleResources[i].file + "'.");
  for (int i = 0; i < kTextureResourceCount; ++i)
    lines.push_back(std::string("Texture::Texture(): Loading texture '") + kTextureResources[i].file + "'...");
  for (int i = 0; i < kSoundResourceCount; ++i)
    lines.push_back(std::string("Sound::Sound(): Loading sound file '") + kSoundResources[i].file + "'.");
  for (const char* line : {"CkivDX8frameworkApp::OnIdle(): Entering game loop.", "NetConnection::deinitWSA(): Done.",
                           "Kiv::~Kiv(): Initiating shutdown...", "Kiv::~Kiv(): Done. Clean exit."})
    lines.push_back(line);
  std::string log = readTextFile(dir + "/VQ4Yorn.log");
  EXPECT_EQ(firstMissing(log, lines), "") << log.substr(0, 4000);

  // The configuration, the settings and the profiles, all written at the close.
  std::string cfg = readTextFile(dir + "/VQ4Yorn.cfg");
  for (const char* part : {"[Kiv]\r\n", "defaultLanguage=0\r\n", "[KivGraphics]\r\n", "[KivAudio]\r\n", "frequency=22050\r\n"})
    EXPECT_NE(cfg.find(part), std::string::npos) << part << "\n" << cfg;
  EXPECT_EQ(readTextFile(dir + "/VQ4Yorn.hst").size(), 908u);
  EXPECT_EQ(readTextFile(dir + "/VQ4Yorn.pro").size(), 2264u);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
