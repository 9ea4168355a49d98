// The game against its own services, as make serve runs them (the master server and the web host
// on loopback ports that the system assigns, make serve writing the web host into the game's
// configuration), driven by the X server's own key and pointer events: the network wizard passes
// and two copies meet in an Internet game through the master server; an uploaded table lands in
// the database and shows on the world-wide page that the Hall of Fame opens, in headless Chromium;
// a crash report is kept and listed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "game/frontend/MenuCountry.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/HeadlessChromium.h"
#include "support/HighScores.h"
#include "support/MenuPictures.h"
#include "support/NetWizardWalk.h"
#include "support/Process.h"
#include "support/Services.h"
#include "support/SettingsFile.h"

namespace {

constexpr double kPatience = 60;

bool bottomButtonsShown(const Screenshot& s) {
  return buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 300, kBottomRowY, 128);
}

// A page of a wizard or an upload: Cancel and Next or Finish, nothing between them.
bool twoButtonPageShown(const Screenshot& s) {
  return bottomButtonsShown(s) && !buttonAt(s, 0, kBottomRowY, 128);
}

// The Hall of Fame: World-wide scores, Upload scores and Reset scores on one row, OK below.
bool hallOfFameShown(const Screenshot& s) {
  return buttonAt(s, -256, 175) && buttonAt(s, 0, 175) && buttonAt(s, 256, 175) &&
         buttonAt(s, 0, kBottomRowY, 128);
}

// The network game options: Back, the wide wizard button and Start.
bool netOptionsShown(const Screenshot& s) {
  return bottomButtonsShown(s) && buttonAt(s, 0, kBottomRowY, 256) && !gameModeShown(s);
}

// The rows of the scores table in the web host's database, best first.
std::vector<std::string> tableRows(const std::string& database) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, country_code, score, level FROM scores ORDER BY score DESC", -1,
                       &query, nullptr);
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < 4; ++c) {
        const unsigned char* text = sqlite3_column_text(query, c);
        row += (c > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return rows;
}

// The colours of the table page's rows (ScorePage's style): the heading, the odd and the even rows.
constexpr uint32_t kHeading = 0xF0A020, kOdd = 0xE0E8F8, kEven = 0xFFFFFF, kText = 0x101830;

bool near(uint32_t a, uint32_t b, int tolerance = 12) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The bands of the table down its left edge, where only the cells' padding stands: each row's
// first and last line, after the heading.
std::vector<std::pair<int, int>> rowBands(const Screenshot& s, int x) {
  std::vector<std::pair<int, int>> bands;
  bool headingSeen = false;
  uint32_t current = 0;
  for (int y = 0; y < s.height; ++y) {
    const uint32_t p = s.at(x, y);
    if (near(p, kHeading)) headingSeen = true;
    const bool row = headingSeen && (near(p, kOdd, 4) || near(p, kEven, 4));
    if (row && (bands.empty() || bands.back().second != y - 1 || !near(p, current, 4)))
      bands.push_back({y, y});
    else if (row)
      bands.back().second = y;
    current = p;
  }
  return bands;
}

class RealServices : public testing::Test {
 protected:
  // make serve's services, which point the play folder's configuration at the web host.
  void startServices(const std::string& playFolder) {
    services = std::make_unique<Services>(root.path, playFolder);
    ASSERT_TRUE(services->started()) << services->output();
  }

  std::string webFolder() const { return services->webFolder; }

  // Past the logo and the intro to the main menu.
  void toMainMenu(GameWindow& window, const std::string& who) {
    const Screenshot menu = toTheMainMenu(window, kPatience);
    ASSERT_TRUE(mainMenuButtonsShown(menu)) << who << ": " << menu.name;
  }

  // Save the World, a network mode's choice: the game mode page with it chosen.
  void chooseMode(GameWindow& window, float y) {
    window.clickAt(0, -50);
    const Screenshot page = window.waitForPicture(gameModeShown, kPatience);
    ASSERT_TRUE(gameModeShown(page)) << page.name;
    window.clickAt(-200, y);
  }

  // From the game mode page: the wizard's connection test against the web host, the speed test,
  // the configuration and a place on the map; Finish returns to the game mode page.
  void passTheWizard(GameFolder& folder, GameWindow& window) {
    throughTheNetWizard(window, folder.path, "> Connection test was successful.");
    EXPECT_EQ(folder.log().find("> 127.0.0.1:"), std::string::npos)
        << "the master server's address is not shown";
  }

  // From the game mode page with the Internet chosen: its options, then Start.
  void startInternetGame(GameWindow& window) {
    window.clickAt(300, kBottomRowY);
    const Screenshot options = window.waitForPicture(netOptionsShown, kPatience);
    ASSERT_TRUE(netOptionsShown(options)) << options.name;
    window.clickAt(300, kBottomRowY);
  }

  GameFolder root{"vq4services"};
  std::unique_ptr<Services> services;
};

// The game mode page's choices.
constexpr float kInternet = -75;

// A second copy, on an X server of its own, where its window keeps the focus while the first plays.
struct SecondCopy {
  explicit SecondCopy(const std::string& folder, const std::string& exe) : dir(folder) {
    const std::string start = "echo \"$DISPLAY\" > display && echo $$ > game.pid && exec '" + exe + "'";
    server = std::make_unique<Process>(
        "/bin/sh", std::vector<std::string>{VQ4_OWN_X_SERVER, "1024x768x24", "/bin/sh", "-c", start}, dir,
        std::vector<std::string>{"PLAT_MSGBOX=log", "PLAT_BROWSER=log", kHoldOpening});
  }
  ~SecondCopy() {
    if (gamePid > 0) kill(gamePid, SIGKILL);
    if (server) server->wait(10);
  }
  // Its window once the game has started.
  bool open() {
    if (!loggedIn(dir, kSelfTestDone, kPatience)) return false;
    gamePid = std::atoi(readTextFile(dir + "/game.pid").c_str());
    std::string display = readTextFile(dir + "/display");
    while (!display.empty() && display.back() == '\n') display.pop_back();
    window = std::make_unique<GameWindow>(dir, display);
    return true;
  }

  std::string dir;
  std::unique_ptr<Process> server;
  pid_t gamePid = -1;
  std::unique_ptr<GameWindow> window;
};

}  // namespace

TEST_F(RealServices, TheWizardPassesAndTwoCopiesMeetInAnInternetGame) {
  GameFolder ann("vq4internet", "VQ4NetHost"), bob("vq4internet", "VQ4NetGuest");
  startServices(ann.path);
  if (HasFatalFailure()) return;
  writeProfilesFile(ann.path, {"Ann"});
  const std::unique_ptr<Process> host = ann.startGame();
  ASSERT_TRUE(ann.logged(kSelfTestDone)) << host->wait(0.1).err;
  GameWindow hostWindow(ann.path);
  toMainMenu(hostWindow, "Ann");
  if (HasFatalFailure()) return;
  chooseMode(hostWindow, kInternet);
  if (HasFatalFailure()) return;
  passTheWizard(ann, hostWindow);
  if (HasFatalFailure()) return;
  EXPECT_NE(readTextFile(webFolder() + "/webhost.log").find("POST /vq4/nettest.php from 127.0.0.1: 200"),
            std::string::npos);

  // Back on the game mode page: the Internet again, and its game.
  hostWindow.clickAt(-200, kInternet);
  startInternetGame(hostWindow);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ann.logged("> Sucessful registration!")) << ann.log();
  ASSERT_TRUE(ann.logged("> Waiting for match...")) << ann.log();

  // The second copy has its network set up with the master server that the connection test named.
  writeSettingsFile(bob.path, [&](SavedSettings& s) {
    s.bNetworkConfigured = true;
    s.masterServerAddress = NetAddress("127.0.0.1:" + std::to_string(services->masterPort));
  });
  writeProfilesFile(bob.path, {"Bob"});
  SecondCopy guest(bob.path, bob.exe);
  ASSERT_TRUE(guest.open()) << guest.server->wait(0.1).err;
  toMainMenu(*guest.window, "Bob");
  if (HasFatalFailure()) return;
  chooseMode(*guest.window, kInternet);
  if (HasFatalFailure()) return;
  startInternetGame(*guest.window);
  if (HasFatalFailure()) return;

  // The one that waited longer hosts; both play.
  ASSERT_TRUE(bob.logged("> Game is hosted remotely.", 120)) << bob.log();
  ASSERT_TRUE(ann.logged("> Game will be hosted on this computer.")) << ann.log();
  ASSERT_TRUE(bob.logged("> Play!", 120)) << bob.log();
  ASSERT_TRUE(ann.logged("> Play!", 120)) << ann.log();
  EXPECT_TRUE(bob.logged("Player 'Bob' joined.")) << bob.log();
  EXPECT_TRUE(bob.logged("Player 'Ann' joined.")) << bob.log();
  EXPECT_TRUE(ann.logged("Player 'Ann' joined.")) << ann.log();
  kill(host->pid(), SIGKILL);
}

TEST_F(RealServices, AnUploadedTableLandsInTheDatabaseAndShowsOnTheWorldWidePage) {
  const std::string chromium = HeadlessChromium::find();
  if (chromium.empty())
    GTEST_SKIP() << "No Chromium here (chromium or chromium-browser on PATH, or the setting VQ4_CHROMIUM): "
                    "the world-wide page cannot be looked at.";
  GameFolder folder("vq4scores", "VQ4ScoreTest");
  startServices(folder.path);
  if (HasFatalFailure()) return;
  // Two games of this machine, the name of one of them markup, and one played with cheats.
  writeSettingsFile(folder.path, [](SavedSettings& s) {
    s.bNetworkConfigured = true;
    for (int i = 0; i < MenuCountry::COUNT; ++i)
      if (std::string(MenuCountry::at(i).code) == "NO") s.countryIndex = i;
    setHighScore(s, 0, "<script>Eve", 300000, 90, 1, 1700000000);
    setHighScore(s, 1, "Zo\xEB", 200000, 121, 0, 1700000100);
    setHighScore(s, 2, "Cheater", 150000, 50, 0, 1700000200, true);
  });
  writeProfilesFile(folder.path, {"Ann"});
  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(folder.path);
  toMainMenu(window, "Ann");
  if (HasFatalFailure()) return;

  // Hall of Fame, Upload scores, Next.
  window.clickAt(0, -100);
  ASSERT_TRUE(hallOfFameShown(window.waitForPicture(hallOfFameShown, kPatience)));
  window.clickAt(0, 175);
  ASSERT_TRUE(folder.logged("> Please connect to the internet before proceeding.")) << folder.log();
  ASSERT_TRUE(twoButtonPageShown(window.waitForPicture(twoButtonPageShown, kPatience)));
  window.clickAt(300, kBottomRowY);
  ASSERT_TRUE(folder.logged("> Done.")) << folder.log();
  EXPECT_NE(folder.log().find("> 2 new in the world-wide table, 0 there already.\r\n"), std::string::npos)
      << folder.log();
  EXPECT_EQ(tableRows(webFolder() + "/webhost.db"),
            (std::vector<std::string>{"<script>Eve|NO|300000|90", "Zo\xC3\xAB|NO|200000|121"}));

  // Finish, then World-wide scores: the game ends and its page opens.
  window.clickAt(300, kBottomRowY);
  ASSERT_TRUE(hallOfFameShown(window.waitForPicture(hallOfFameShown, kPatience)));
  window.clickAt(-256, 175);
  const ProcessResult r = game->wait(60);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string page = services->webHost() + "/vq4/highscoretable.php";
  ASSERT_NE(r.err.find("Browser: " + page + "\n"), std::string::npos) << r.err;

  HeadlessChromium browser(chromium, folder.path);
  const std::string dom = browser.dumpDom(page);
  ASSERT_FALSE(dom.empty()) << browser.lastError();
  EXPECT_EQ(dom.find("<script"), std::string::npos) << "the name is text, no element\n" << dom;
  for (const char* cell : {"<td>&lt;script&gt;Eve</td>", "<td>Zo\xC3\xAB</td>", "<td>NO (Norway)</td>",
                           "<td class=\"number\">300,000</td>", "<td class=\"number\">WIN</td>"})
    EXPECT_NE(dom.find(cell), std::string::npos) << cell << "\n" << dom;
  EXPECT_EQ(dom.find("Cheater"), std::string::npos);
  // A player who types the host's name, or its folder, is led to the same page.
  for (const char* path : {"/", "/vq4/"}) {
    const std::string led = browser.dumpDom(services->webHost() + path);
    EXPECT_NE(led.find("<td>Zo\xC3\xAB</td>"), std::string::npos) << path << "\n"
                                                                  << led << browser.lastError();
  }

  // The page as the browser draws it: the heading and a band of its own for each of the two rows,
  // each with its text.
  const Screenshot shot = browser.screenshot(page, 1024, 768);
  ASSERT_FALSE(shot.empty()) << browser.lastError();
  const std::vector<std::pair<int, int>> bands = rowBands(shot, 30);
  ASSERT_EQ(bands.size(), 2u) << shot.name;
  for (const auto& [top, bottom] : bands) {
    EXPECT_GT(bottom - top, 10) << shot.name;
    EXPECT_GE(shot.columnsOf(kText, 0, top, shot.width, bottom + 1, 60).first, 0)
        << "text in the row at " << top;
  }
}

TEST_F(RealServices, ACrashReportIsKeptAndListed) {
  GameFolder folder("vq4crashreport", "VQ4CrashReportTest");
  startServices(folder.path);
  if (HasFatalFailure()) return;
  writeSettingsFile(folder.path, [](SavedSettings& s) { s.bNetworkConfigured = true; });
  // A log as the game writes it, its first line the game's own.
  const std::string log = "Application: VQ4Yorn version 3.20\r\nFatal error: the last run ended here.\r\n";
  const std::string shot("\xff\xd8\xff\xe0shot", 8);
  std::ofstream(folder.path + "/crash.VQ4Yorn.log", std::ios::binary) << log;
  std::ofstream(folder.path + "/crash.VQ4Yorn.jpg", std::ios::binary) << shot;

  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(folder.path);
  ASSERT_TRUE(folder.logged("> by submitting your report automatically!")) << folder.log();
  ASSERT_TRUE(twoButtonPageShown(window.waitForPicture(twoButtonPageShown, kPatience)));
  window.clickAt(300, kBottomRowY);  // Next
  ASSERT_TRUE(folder.logged("> Done.")) << folder.log();
  EXPECT_NE(folder.log().find("> Thank you! Your report is number 1.\r\n"), std::string::npos)
      << folder.log();
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/crash.VQ4Yorn.log"));

  // The maintainer's listing, beside the running host.
  const ProcessResult listing =
      Process("/bin/sh", {"-c", "exec \"$0\" --list-crashes >&2", VQ4_WEBHOST}, webFolder()).wait(60);
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  for (const std::string& line :
       {"    crashLog                 " + std::to_string(log.size()) + " bytes  ./crashes/1.log\n",
        std::string("    crashScreenshot           8 bytes  ./crashes/1.jpg\n"),
        std::string("1 crash reports.\n")})
    EXPECT_NE(listing.err.find(line), std::string::npos) << line << "\n" << listing.err;
  EXPECT_EQ(readTextFile(webFolder() + "/crashes/1.log"), log);
  EXPECT_EQ(readTextFile(webFolder() + "/crashes/1.jpg"), shot);
  game->wait(0.5);
}
