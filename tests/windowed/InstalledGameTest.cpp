// The game as its package installs it: the build's own install rules staged into a folder; the
// desktop entry and the AppStream data as the freedesktop validators judge them; the icons at every
// size the rules list; the manual pages beside the programs' own help; and the staged game, started
// from another folder with a new HOME, played to its main menu under the X server, writing only into
// $HOME/.local/share/vq4yorn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppId = "example.vq4yorn.VQ4Yorn";

// A command's exit code and what it printed on both streams.
ShellRun run(const std::string& command) {
  return runShell(command + " 2>&1");
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// Every file and folder below the folder, relative to it.
std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    found.insert(fs::relative(e.path(), folder).string());
  return found;
}

std::string listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += "\n  " + n;
  return text.empty() ? " (nothing)" : text;
}

class InstalledGame : public testing::Test {
 protected:
  // One install for all the tests, made as a packager makes it.
  static void SetUpTestSuite() {
    stage = std::make_unique<GameFolder>("vq4stage");
    const ShellRun install = run("DESTDIR=" + quoted(stage->path + "/root") + " " + quoted(VQ4_CMAKE) +
                                 " --install " + quoted(VQ4_BUILD_DIR) + " --prefix /usr");
    installed = install.code == 0;
    installLog = install.output;
  }
  static void TearDownTestSuite() { stage.reset(); }

  void SetUp() override { ASSERT_TRUE(installed) << installLog; }

  static std::string root() { return stage->path + "/root"; }
  static std::string usr(const std::string& path) { return root() + "/usr/" + path; }

  static inline std::unique_ptr<GameFolder> stage;
  static inline bool installed = false;
  static inline std::string installLog;
};

}  // namespace

TEST_F(InstalledGame, TheDesktopEntryAndTheAppStreamDataPassTheValidators) {
  const std::string checks[] = {
      "desktop-file-validate " + quoted(usr("share/applications/" + std::string(kAppId) + ".desktop")),
      "appstreamcli validate --no-net " +
          quoted(usr("share/metainfo/" + std::string(kAppId) + ".metainfo.xml")),
  };
  for (const std::string& check : checks) {
    const ShellRun r = run(check);
    EXPECT_EQ(r.code, 0) << check << "\n" << r.output;
  }
}

// Each a PNG of its own size where the theme looks for it.
TEST_F(InstalledGame, TheIconIsThereAtEverySize) {
  std::istringstream sizes(VQ4_ICON_SIZES);
  int size = 0, count = 0;
  while (sizes >> size) {
    ++count;
    const std::string n = std::to_string(size);
    const std::string path = usr("share/icons/hicolor/" + n + "x" + n + "/apps/vq4yorn.png");
    std::ifstream png(path, std::ios::binary);
    unsigned char header[24] = {};
    ASSERT_TRUE(png.read(reinterpret_cast<char*>(header), sizeof header)) << path;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << path;
    auto big32 = [&](int at) {
      return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(big32(16), size) << path << ": width";
    EXPECT_EQ(big32(20), size) << path << ": height";
  }
  EXPECT_GT(count, 0) << "no sizes given";
}

// The programs that the desktop entry and the units start are the installed ones.
TEST_F(InstalledGame, WhatTheMenuAndTheUnitsStartIsInstalled) {
  struct Case {
    std::string file, key;
  } cases[] = {
      {usr("share/applications/" + std::string(kAppId) + ".desktop"), "Exec="},
      {usr("lib/systemd/system/vq4yorn-masterserver.service"), "ExecStart="},
      {usr("lib/systemd/system/vq4yorn-webhost.service"), "ExecStart="},
  };
  for (const Case& c : cases) {
    std::ifstream in(c.file);
    ASSERT_TRUE(in) << c.file;
    std::string line, program;
    while (std::getline(in, line))
      if (line.rfind(c.key, 0) == 0) program = line.substr(c.key.size(), line.find(' ') - c.key.size());
    ASSERT_FALSE(program.empty()) << c.file << " has no " << c.key;
    const std::string path = program[0] == '/' ? root() + program : usr("bin/" + program);
    EXPECT_EQ(access(path.c_str(), X_OK), 0) << c.file << ": " << program;
  }
  const ShellRun webhost =
      run("grep -o -- '--help-page [^ ]*' " + quoted(usr("lib/systemd/system/vq4yorn-webhost.service")));
  ASSERT_EQ(webhost.code, 0) << webhost.output;
  const std::string page = webhost.output.substr(std::string("--help-page ").size());
  EXPECT_TRUE(fs::exists(root() + page.substr(0, page.find('\n')))) << webhost.output;
}

// Every option that a program's --help names stands in its manual page.
TEST_F(InstalledGame, EachManualPageNamesEveryOptionOfItsProgram) {
  struct Case {
    const char* program;
    const char* page;
  } cases[] = {{"VQ4Yorn", "man6/VQ4Yorn.6.gz"},
               {"vq4yorn-masterserver", "man8/vq4yorn-masterserver.8.gz"},
               {"vq4yorn-webhost", "man8/vq4yorn-webhost.8.gz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const ShellRun help = run(quoted(usr(std::string("bin/") + c.program)) + " --help");
    EXPECT_EQ(help.code, 0) << help.output;
    // troff writes a minus as "\-".
    const ShellRun page =
        run("zcat " + quoted(usr(std::string("share/man/") + c.page)) + " | sed 's/\\\\-/-/g'");
    ASSERT_EQ(page.code, 0) << page.output;
    std::istringstream words(help.output);
    std::string word;
    int options = 0;
    while (words >> word) {
      if (word.rfind("--", 0) != 0 && word != "-U3stop") continue;
      while (!word.empty() && (word.back() == ']' || word.back() == ',')) word.pop_back();
      ++options;
      EXPECT_NE(page.output.find(word), std::string::npos) << word << " is not in " << c.page;
    }
    EXPECT_GT(options, 1) << help.output;
  }
}

TEST_F(InstalledGame, TheGameStartedFromElsewhereKeepsItsFilesInTheXdgDataFolder) {
  const std::string home = stage->path + "/home", work = stage->path + "/work";
  const std::string data = home + "/.local/share/vq4yorn";
  // The GL driver's shader cache is the driver's, not the game's: it goes elsewhere.
  const std::string driverCache = stage->path + "/driver-cache";
  for (const std::string& folder : {home, work, driverCache}) fs::create_directories(folder);
  // As a player's session starts it: the environment of the test without the game's own settings;
  // in a process namespace of its own, so that no other copy named VQ4Yorn on the machine counts.
  std::vector<std::string> player = {"-u",
                                     "XDG_DATA_HOME",
                                     "-u",
                                     "U3_APP_DATA_PATH",
                                     "-u",
                                     "PLAT_VIDEO",
                                     "HOME=" + home,
                                     "XDG_CACHE_HOME=" + driverCache,
                                     "PLAT_MSGBOX=log",
                                     "PLAT_BROWSER=log"};
  std::vector<std::string> start = player;
  for (const char* a : {"unshare", "--map-root-user", "--pid", "--fork", "--mount-proc"}) start.push_back(a);
  start.push_back(usr("bin/VQ4Yorn"));
  auto game = std::make_unique<Process>("/usr/bin/env", start, work);

  ASSERT_TRUE(loggedIn(data, kSelfTestDone, 120)) << game->wait(0.1).err;
  GameWindow window(data);
  window.press("space");
  window.press("Escape");
  // A new player names themselves in the entry over the menu; keys typed before it shows are lost,
  // so the name goes in again until the game takes it.
  const auto named = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool taken = false;
  while (!taken && std::chrono::steady_clock::now() < named) {
    window.type("Ann");
    window.press("Return");
    taken = loggedIn(data, "Changing profile to 'Ann", 10);
  }
  ASSERT_TRUE(taken) << logIn(data);
  Screenshot menu = window.waitForPicture(mainMenuButtonsShown, 120);
  EXPECT_TRUE(mainMenuButtonsShown(menu)) << menu.name;

  std::vector<std::string> stop = player;
  stop.push_back(usr("bin/VQ4Yorn"));
  stop.push_back("-U3stop");
  EXPECT_EQ(Process("/usr/bin/env", stop, work).wait(30).exitCode, 0);
  const ProcessResult ended = game->wait(60);
  EXPECT_EQ(ended.exitCode, 0) << ended.err;

  EXPECT_TRUE(tree(work).empty()) << "the working folder holds" << listed(tree(work));
  std::set<std::string> elsewhere;
  for (const std::string& name : tree(home))
    if (name.rfind(".local/share/vq4yorn", 0) != 0 && name != ".local" && name != ".local/share")
      elsewhere.insert(name);
  EXPECT_TRUE(elsewhere.empty()) << "HOME holds besides the data folder" << listed(elsewhere);
  const std::set<std::string> kept = tree(data);
  for (const char* file : {"VQ4Yorn.cfg", "VQ4Yorn.hst", "VQ4Yorn.pro", "VQ4Yorn.log"})
    EXPECT_EQ(kept.count(file), 1u) << file << " is missing; the data folder holds" << listed(kept);
  EXPECT_FALSE(menu.name.empty() || kept.count(fs::path(menu.name).filename().string()) == 0)
      << "the F9 screenshot " << menu.name << " is not in the data folder";
}
