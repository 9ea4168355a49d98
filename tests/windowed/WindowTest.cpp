#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/ResourceList.h"
#include "engine/core/GameVersion.h"
#include "engine/core/MemoryImageFile.h"
#include "game/core/SavedSettings.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

// The close button of the window titled VQ4Yorn pressed, as soon as there is one.
bool pressCloseButton() {
  return pollUntil([] { return std::system((std::string(VQ4_XCLOSE) + " VQ4Yorn").c_str()) == 0; },
                   kPatienceSeconds, std::chrono::milliseconds(100));
}

}  // namespace

// Runs under a virtual X server: the real window opens and its close button ends the game.
TEST(Window, TheCloseButtonEndsTheGameCleanly) {
  GameFolder folder("vq4win", "VQ4YornWindowTest");
  const std::string &dir = folder.path, &exe = folder.exe;
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << game.wait(0.1).err;
  EXPECT_TRUE(pressCloseButton()) << "no window titled VQ4Yorn";
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readTextFile(dir + "/VQ4Yorn.log").find("Kiv::~Kiv(): Done. Clean exit."), std::string::npos);
}

namespace {

// The number after "key:" (as in "x:512 y:384") or "key=" (as in "X=112"); -1 when absent.
int valueOf(const std::string& text, const std::string& key) {
  size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

uint32_t readLE32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

}  // namespace

// Mouse counts move the game's pointer and key presses reach its key table: past the logo and
// the intro, the pointer leaves the field and the game hands the system cursor back at the
// pointer's place, where a cursor still held by the game could not be; then Escape and y on the
// main menu end the game.
TEST(Window, MouseMovesReachThePointerAndKeysTheKeyTable) {
  GameFolder folder("vq4win", "VQ4YornInputTest");
  const std::string &dir = folder.path, &exe = folder.exe;
  // In a window: the field is shown one to one, so counts and client points compare directly.
  writeSettingsFile(dir, [](SavedSettings& s) { s.bFullScreen = false; });
  writeProfilesFile(dir, {"Ann"});                         // a known player: the main menu asks for no name
  ASSERT_EQ(std::system("xdotool mousemove 900 100"), 0);  // away from where the game will put it
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log", kHoldOpening});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", kSelfTestDone, kPatienceSeconds)) << game.wait(0.1).err;
  std::string geometry = runShell("xdotool search --name '^VQ4Yorn$' getwindowgeometry --shell").output;
  int left = valueOf(geometry, "X="), top = valueOf(geometry, "Y=");
  ASSERT_TRUE(left >= 0 && top >= 0) << geometry;
  // Taking the mouse hides the system cursor at the window's centre.
  auto cursorAt = [](int x, int y) {
    std::string at;
    pollUntil(
        [&] {
          at = runShell("xdotool getmouselocation").output;
          return valueOf(at, "x:") == x && valueOf(at, "y:") == y;
        },
        kPatienceSeconds, std::chrono::milliseconds(50));
    return at;
  };
  std::string at = cursorAt(left + 400, top + 300);
  ASSERT_EQ(valueOf(at, "x:"), left + 400) << at << " window at " << left << "," << top;
  // The studio logo and the intro hide the pointer: past them, the main menu shows it.
  GameWindow window(dir);
  const Screenshot menu = toTheMainMenu(window);
  ASSERT_TRUE(mainMenuButtonsShown(menu)) << menu.name;

  // From the field's centre (400, 300): 450 counts left and 100 down put the pointer at
  // (-50, 200), past the left edge, which is the window's client point (-50, 400).
  ASSERT_EQ(std::system("xdotool mousemove_relative -- -450 100"), 0);
  at = cursorAt(left - 50, top + 400);
  EXPECT_EQ(valueOf(at, "x:"), left - 50) << at << " window at " << left << "," << top;
  EXPECT_EQ(valueOf(at, "y:"), top + 400) << at;

  // Escape asks first, and y ends the game.
  window.press("Escape");
  const Screenshot asked = window.waitForPicture(quitConfirmShown);
  ASSERT_TRUE(quitConfirmShown(asked)) << asked.name;
  window.press("y");
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readTextFile(dir + "/VQ4Yorn.log").find("Kiv::~Kiv(): Done. Clean exit."), std::string::npos);
}

namespace {

// What the screenshot's pixel (x, y), rows from the top, holds as 0xRRGGBB.
uint32_t bmpPixel(const std::string& bmp, int x, int y) {
  const size_t at = 54 + static_cast<size_t>(599 - y) * 2400 + static_cast<size_t>(x) * 3;
  return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16;
}

bool sameRgb(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

bool bright(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 150;
}

}  // namespace

// F9 in the real window writes the back buffer as a BMP beside the game. The intro shows the
// menus' background: the data set's star tile (512 by 254) repeated across the screen from the
// field's left edge and at one height (the stars drift up), its first line over a few of them.
TEST(Window, F9SavesTheScreenAsABitmap) {
  GameFolder folder("vq4shot", "VQ4YornShotTest");
  const std::string &dir = folder.path, &exe = folder.exe;
  // Each pixel one texel, so that the picture can be told texel by texel.
  writeSettingsFile(dir, [](SavedSettings& s) { s.bBilinearFilter = false; });
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log", kHoldOpening});
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", kSelfTestDone, kPatienceSeconds)) << game.wait(0.1).err;

  std::string archive = VQ4_DATA_ARCHIVE;
  std::string jpeg =
      readTextFile(archive.substr(0, archive.find_last_of('/')) + "/members/gfx/starfield.jpg");
  ASSERT_FALSE(jpeg.empty());
  MemoryImageFile tile("starfield.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
  ASSERT_EQ(tile.width, 512);
  auto texel = [&tile](int x, int y) {
    const uint8_t* p = tile.pixels.get() + (static_cast<size_t>(y) * 512 + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  };
  std::string bmp;
  // The field's left edge is at -400 and tiles stand at multiples of 512, so column x shows the
  // tile's column (x - 400) mod 512; the tile's row is the screen's row moved by where the stars
  // have drifted to.
  auto starsShown = [&](int rowOffset) {
    int stars = 0, shown = 0;
    for (int y = 0; y < 600; y += 2) {
      for (int x = 0; x < 800; x += 2) {
        const uint32_t expected = texel((x - 400 + 512) % 512, (y + rowOffset) % 254);
        if (!bright(expected)) continue;
        ++stars;
        shown += sameRgb(bmpPixel(bmp, x, y), expected, 12) ? 1 : 0;
      }
    }
    return stars > 0 ? static_cast<double>(shown) / stars : 0.0;
  };
  double best = 0.0, second = 0.0;
  // The file as it stands, read here byte by byte; the stars matched at the best and the second
  // best height.
  auto matched = [&](const Screenshot& s) {
    bmp = readTextFile(s.name);
    best = second = 0.0;
    if (bmp.size() != 54u + 800u * 600u * 3u) return false;
    for (int offset = 0; offset < 254; ++offset) {
      const double share = starsShown(offset);
      if (share > best) {
        second = best;
        best = share;
      } else if (share > second) {
        second = share;
      }
    }
    return best > 0.85 && second < 0.5;
  };
  // Fire skips the studio logo; the intro is held on its stars, which stand alone once its wipe
  // has opened.
  GameWindow window(dir);
  const Screenshot logo = window.waitForPicture(logoShown);
  ASSERT_TRUE(logoShown(logo)) << logo.name;
  window.press("space");
  const Screenshot shot = window.waitForPicture(matched);
  EXPECT_TRUE(pressCloseButton());
  EXPECT_EQ(game.wait(kPatienceSeconds).exitCode, 0);
  ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u) << shot.name;
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(readLE32(bmp, 18), 800u);
  EXPECT_EQ(readLE32(bmp, 22), 600u);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_GT(best, 0.85) << shot.name << ": the stars stand where the tiles put them";
  EXPECT_LT(second, 0.5) << shot.name << ": at one height only";
}

// The real start-up: the log in its order with every resource of the list, the progress bar on
// screen while they load, and the close button saving everything.
TEST(Window, TheBarShowsWhileEveryResourceLoadsAndTheCloseButtonSavesEverything) {
  GameFolder folder("vq4start", "VQ4YornStartTest");
  const std::string &dir = folder.path, &exe = folder.exe;
  Process game(exe, {}, dir, {"PLAT_MSGBOX=log"});
  ASSERT_TRUE(
      waitForFile(dir + "/VQ4Yorn.log", "Global::loadStuff(): Loading resources...", kPatienceSeconds))
      << game.wait(0.1).err;
  // The loading takes at least one frame per resource, seconds in all, each frame with the bar
  // across the screen's centre: pictures from the start of the loading until one of its frames
  // shows it. A screenshot's name holds the game's clock, on which the log says when the
  // loading ended.
  auto barShown = [](const Screenshot& s) {
    int lit = 0;
    for (int y = 280; y < 320; ++y)
      for (int x = 250; x < 550; ++x)
        for (int shift : {16, 8, 0}) lit += (s.at(x, y) >> shift & 0xFF) != 0;
    return lit > 1000;
  };
  auto takenAt = [](const Screenshot& s) { return std::atof(s.name.substr(s.name.rfind(' ') + 1).c_str()); };
  auto loadedAt = [&dir] {
    const std::string log = readTextFile(dir + "/VQ4Yorn.log"), line = "Global initialization complete at t=";
    const size_t at = log.find(line);
    return at == std::string::npos ? std::numeric_limits<double>::infinity()
                                   : std::atof(log.c_str() + at + line.size());
  };
  GameWindow window(dir);
  const Screenshot loading =
      window.waitForPicture([&](const Screenshot& s) { return takenAt(s) < loadedAt() && barShown(s); });
  EXPECT_LT(takenAt(loading), loadedAt()) << loading.name << ": a frame of the loading";
  EXPECT_TRUE(barShown(loading)) << loading.name;
  ASSERT_TRUE(waitForFile(dir + "/VQ4Yorn.log", kSelfTestDone, kPatienceSeconds)) << game.wait(0.1).err;

  EXPECT_TRUE(pressCloseButton());
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  std::vector<std::string> lines = {std::string("Application: VQ4Yorn version ") + GAME_VERSION,
                                    "Console::Console(): Starting Console...",
                                    "Kiv::Kiv(): Started.",
                                    "NetConnection::initWSA(): Done.",
                                    "Global::loadStuff(): Loading resources...",
                                    "Texture::Texture(): Loading texture 'system/progressbar.tga'..."};
  for (int i = 0; i < kMusicResourceCount; ++i)
    lines.push_back(std::string("SoundStream::SoundStream(): Creating stream for '") +
                    kMusicResources[i].file + "'.");
  for (int i = 0; i < kJingleResourceCount; ++i)
    lines.push_back(std::string("Sound::Sound(): Loading sound file '") + kJingleResources[i].file + "'.");
  for (int i = 0; i < kTextureResourceCount; ++i)
    lines.push_back(std::string("Texture::Texture(): Loading texture '") + kTextureResources[i].file +
                    "'...");
  for (int i = 0; i < kSoundResourceCount; ++i)
    lines.push_back(std::string("Sound::Sound(): Loading sound file '") + kSoundResources[i].file + "'.");
  for (const char* line :
       {"CkivDX8frameworkApp::OnIdle(): Entering game loop.",
        "ContextAutoConfigure::renderContents(): Testing texel alignment...",
        "ContextAutoConfigure::renderContents(): Testing TFACTOR...",
        "ContextAutoConfigure::renderContents(): Testing broken alpha...",
        "ContextAutoConfigure::onExit(): Best intensity is 255.000000, found at texel adjustment "
        "(0.500000,-0.500000).",
        "NetConnection::deinitWSA(): Done.", "Kiv::~Kiv(): Initiating shutdown...",
        "Kiv::~Kiv(): Done. Clean exit."})
    lines.push_back(line);
  std::string log = readTextFile(dir + "/VQ4Yorn.log");
  EXPECT_EQ(firstMissing(log, lines), "") << log.substr(0, 4000);

  // The configuration, the settings and the profiles, all written at the close.
  std::string cfg = readTextFile(dir + "/VQ4Yorn.cfg");
  for (const char* part :
       {"[Kiv]\r\n", "defaultLanguage=0\r\n", "[KivGraphics]\r\n", "[KivAudio]\r\n", "frequency=22050\r\n",
        "[ContextAutoConfigure]\r\nbAutoConfigure=Yes\r\nbPauseAutoConfigure=No\r\n"})
    EXPECT_NE(cfg.find(part), std::string::npos) << part << "\n" << cfg;
  EXPECT_EQ(readTextFile(dir + "/VQ4Yorn.hst").size(), 908u);
  EXPECT_EQ(readTextFile(dir + "/VQ4Yorn.pro").size(), 2264u);
}
