// A newcomer's first minutes in the real game, driven by the X server's own events: typing faster
// than the frames (at the 20 frames a second that the console's fps command sets, presses and
// releases within one frame) loses no letter and no Shift, in the name entry and in the console;
// and a data folder that the player cannot write is told once, in the game's own box over the
// main menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"

namespace {

// The studio logo, then the intro, each ended by its key once it is seen.
bool pastTheOpening(GameWindow& window) {
  struct Step {
    bool (*shown)(const Screenshot&);
    const char* key;
  };
  for (const Step& step : {Step{logoShown, "space"}, Step{introShown, "Escape"}}) {
    const Screenshot seen = window.waitForPicture(step.shown);
    if (!step.shown(seen)) {
      ADD_FAILURE() << seen.name;
      return false;
    }
    window.press(step.key);
  }
  return true;
}

// Every character as fast as the X server takes them: a press and its release, Shift around a
// capital, a few milliseconds apart, so that several letters fall into one frame of 50 ms.
void typeQuickly(const std::string& text) {
  ASSERT_EQ(std::system(("xdotool type --delay 4 '" + text + "' && xdotool key Return").c_str()), 0);
}

// The data folder's box over the main menu: its purple window at the centre with four lines of
// white text and its OK button, the menu's bottom row beside it.
bool dataFolderBoxShown(const Screenshot& s) {
  const uint32_t inside = s.at(pixelX(-200), pixelY(0));
  return s.lit(pixelX(-180), pixelY(100), pixelX(180), pixelY(0), 200) > 400 && buttonAt(s, 0, -57, 128) &&
         (inside >> 16 & 0xFF) > 30 && (inside & 0xFF) > 50 && (inside >> 8 & 0xFF) < (inside >> 16 & 0xFF) &&
         buttonAt(s, -300, kBottomRowY, 128);
}

// The sanitiser's settings for a game run as another user: its leak suppressions (which the GL
// driver's allocations at exit need) copied into the folder, where that user reads them; as they
// are when the build has none.
std::string leakOptionsReadableIn(const std::string& folder) {
  const char* options = std::getenv("LSAN_OPTIONS");
  std::string text = options != nullptr ? options : "";
  const std::string key = "suppressions=";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "LSAN_OPTIONS=" + text;
  const size_t end = std::min(text.find(':', at), text.size());
  const std::string copy = folder + "/lsan.supp";
  std::filesystem::copy_file(text.substr(at + key.size(), end - at - key.size()), copy,
                             std::filesystem::copy_options::overwrite_existing);
  using std::filesystem::perms;
  std::filesystem::permissions(
      copy, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  return "LSAN_OPTIONS=" + text.replace(at + key.size(), end - at - key.size(), copy);
}

}  // namespace

TEST(Newcomer, TypingFasterThanTheFramesAtTwentyASecondKeepsEveryLetterAndItsCase) {
  GameFolder folder("vq4typing", "VQ4YornTypingTest");
  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(folder.path);
  const Screenshot logo = window.waitForPicture(logoShown);
  ASSERT_TRUE(logoShown(logo)) << logo.name;
  // Twenty frames a second, set as a player sets it: Left Shift and the key left of 1 open the
  // console, "fps0.05" (the blank may go) and Enter, the same keys close it.
  window.type("~");
  window.type("fps0.05");
  window.press("Return");
  window.type("~");
  ASSERT_TRUE(pastTheOpening(window));

  // The first run asks for a name.
  const Screenshot entry = window.waitForPicture(nameEntryShown);
  ASSERT_TRUE(nameEntryShown(entry)) << entry.name;
  typeQuickly("NewbieXAbCd");
  EXPECT_TRUE(
      folder.logged("ProfileManager::onCurrentProfileChanged(): Changing profile to 'NewbieXAbCd'..."))
      << folder.log();

  window.type("~");
  typeQuickly("xAbCdEfGh");
  EXPECT_TRUE(folder.logged("> Unknown command: xAbCdEfGh")) << folder.log();
  window.type("~");

  EXPECT_EQ(kill(game->pid(), SIGTERM), 0);
  EXPECT_EQ(game->wait(kPatienceSeconds).exitCode, 0);
}

// Root writes anywhere: where the tests run as root, the game runs as the user nobody, for whom
// the folder is read-only as it is for a player.
TEST(Newcomer, ADataFolderThePlayerCannotWriteIsToldOnceInTheGamesOwnBox) {
  GameFolder folder("vq4readonly", "VQ4YornReadOnly");
  const std::string data = folder.path + "/data";
  std::filesystem::create_directory(data);
  using std::filesystem::perms;
  std::filesystem::permissions(data, perms::owner_read | perms::owner_exec | perms::group_read |
                                         perms::group_exec | perms::others_read | perms::others_exec);
  std::filesystem::permissions(folder.path, perms::all);  // the log and the screenshots go here
  std::filesystem::permissions(folder.exe, perms::owner_all | perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec);
  copyDataArchive(folder.path);
  const std::vector<std::string> env = {"PLAT_MSGBOX=log", "PLAT_BROWSER=log", kHoldOpening,
                                        "U3_APP_DATA_PATH=" + data, leakOptionsReadableIn(folder.path)};
  const bool root = geteuid() == 0;
  Process game(root ? "/usr/bin/setpriv" : folder.exe,
               root ? std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", folder.exe}
                    : std::vector<std::string>{},
               folder.path, env);
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game.wait(0.1).err;
  GameWindow window(folder.path);
  ASSERT_TRUE(pastTheOpening(window));

  const Screenshot box = window.waitForPicture(dataFolderBoxShown);
  ASSERT_TRUE(dataFolderBoxShown(box)) << box.name;
  window.clickAt(0, -57);  // OK
  // No player yet: the name entry comes once the box has gone, and then the menu, with no box.
  const Screenshot entry = window.waitForPicture(nameEntryShown);
  ASSERT_TRUE(nameEntryShown(entry)) << entry.name;
  EXPECT_FALSE(dataFolderBoxShown(entry)) << entry.name;
  window.type("Ro");
  window.press("Return");
  window.pointAt(-350, 250);
  const Screenshot menu = window.waitForPicture(mainMenuButtonsShown);
  ASSERT_TRUE(mainMenuButtonsShown(menu)) << menu.name;
  EXPECT_FALSE(dataFolderBoxShown(menu)) << menu.name;
  const std::string line = "CkivDX8frameworkApp::InitInstance(): The data folder " + data +
                           "/ cannot be written (Permission denied): nothing of this run is saved.";
  EXPECT_EQ(folder.timesLogged(line), 1) << folder.log();

  EXPECT_EQ(kill(game.pid(), SIGTERM), 0);
  const ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.rfind(line + "\n", 0), 0u) << r.err;
  EXPECT_EQ(timesIn(r.err, line), 1) << r.err;
}
