// A LAN game as two players meet it on one machine, each copy of the game in its own data folder
// with a profile and the network set up, driven by the X server's own key and pointer events: the
// first copy opens In-house multiplayer from the game mode page, finds no server and serves on the
// LAN port; the second finds it by broadcast and joins; both play.
// The game stands still while its window is not in front, so each copy has an X server of its own
// (the second one's started here), where its window keeps the focus. The copies share a network of
// their own (a user and network namespace with only the loopback, where the broadcast address
// leads), so the search reaches neither the machine's LAN nor another run's game.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

constexpr double kPatience = 60;

// The network namespace's shell: the loopback up and the only route, so that the broadcast address
// (and every other) leads back to this machine; "ready" in the folder once it stands.
const char* const kNetwork =
    "ip link set lo up && ip route add default dev lo src 127.0.0.1 && touch ready && exec sleep 900";

// A copy of the game, its folder and its window.
struct Player {
  std::string name, dir, exe;
  std::unique_ptr<Process> game;  // the game, or the X server that runs it
  pid_t gamePid = -1;
  std::string display;  // empty on the test's own X server
  std::unique_ptr<GameWindow> window;

  std::string log() const { return logIn(dir); }
  bool logged(const std::string& line, double seconds = kPatience) const {
    return loggedIn(dir, line, seconds);
  }
};

class LanGame : public testing::Test {
 protected:
  ~LanGame() override {
    // The game first: the X server of its own ends after it.
    for (Player& p : players)
      if (p.gamePid > 0) kill(p.gamePid, SIGKILL);
    for (Player& p : players)
      if (p.game) p.game->wait(10);
    if (network) network->wait(0.1);
  }

  // The folder with the settings (the network configured) and the player's profile.
  Player& addPlayer(const std::string& name, const std::string& executable) {
    Player& p = players.emplace_back();
    p.name = name;
    p.dir = root + "/" + name;
    std::filesystem::create_directory(p.dir);
    p.exe = copyExecutable(p.dir, executable);
    writeSettingsFile(p.dir, [](SavedSettings& s) { s.bNetworkConfigured = true; });
    writeProfilesFile(p.dir, {name});
    return p;
  }

  // The copy started in the shared network (on an X server of its own if so asked), to its main
  // menu with the logo and the intro skipped.
  void startToTheMainMenu(Player& p, bool ownXServer) {
    // The shell notes its display and its process id, which the game takes over.
    const std::string start =
        "echo \"$DISPLAY\" > display && echo $$ > game.pid && exec /usr/bin/nsenter -t " +
        std::to_string(network->pid()) + " -U -n --preserve-credentials -- '" + p.exe + "'";
    std::vector<std::string> args = {"-c", start};
    if (ownXServer) args = {VQ4_OWN_X_SERVER, "1024x768x24", "/bin/sh", "-c", start};
    p.game = std::make_unique<Process>(
        "/bin/sh", args, p.dir,
        std::vector<std::string>{"PLAT_MSGBOX=log", "PLAT_BROWSER=log", kHoldOpening});
    ASSERT_TRUE(p.logged(kSelfTestDone)) << p.game->wait(0.1).err;
    p.gamePid = std::atoi(readTextFile(p.dir + "/game.pid").c_str());
    p.display = readTextFile(p.dir + "/display");
    while (!p.display.empty() && p.display.back() == '\n') p.display.pop_back();
    p.window =
        ownXServer ? std::make_unique<GameWindow>(p.dir, p.display) : std::make_unique<GameWindow>(p.dir);
    const Screenshot menu = toTheMainMenu(*p.window, kPatience);
    ASSERT_TRUE(mainMenuButtonsShown(menu)) << p.name << ": " << menu.name;
  }

  // Save the World, In-house multiplayer, Next: the LAN session.
  void openLan(Player& p) {
    p.window->clickAt(0, -50);
    const Screenshot mode = p.window->waitForPicture(gameModeShown, kPatience);
    ASSERT_TRUE(gameModeShown(mode)) << p.name << ": " << mode.name;
    p.window->clickAt(-200, 75);
    p.window->clickAt(300, kBottomRowY);
  }

  GameFolder folder{"vq4lan"};  // the games' folders and the network's
  const std::string& root = folder.path;
  std::unique_ptr<Process> network;
  std::vector<Player> players;
};

}  // namespace

TEST_F(LanGame, TheFirstCopyServesTheSecondFindsItByBroadcastAndBothPlay) {
  network = std::make_unique<Process>("/usr/bin/unshare",
                                      std::vector<std::string>{"-rn", "sh", "-c", kNetwork}, root);
  pollUntil([&] { return std::filesystem::exists(root + "/ready") || !network->running(); });
  if (!std::filesystem::exists(root + "/ready")) {
    const ProcessResult r = network->wait(1);
    GTEST_SKIP() << "no network namespace of our own here (unshare -rn): " << r.err;
  }
  players.reserve(2);
  Player& host = addPlayer("Ann", "VQ4LanHost");
  Player& guest = addPlayer("Bob", "VQ4LanGuest");

  startToTheMainMenu(host, false);
  if (HasFatalFailure()) return;
  openLan(host);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(host.logged("> No replies. Creating server...")) << host.log();
  ASSERT_TRUE(host.logged("> Waiting for remote client...")) << host.log();

  startToTheMainMenu(guest, true);
  if (HasFatalFailure()) return;
  openLan(guest);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(guest.logged("> Play!")) << guest.log();
  EXPECT_EQ(guest.log().find("Creating server"), std::string::npos) << "the second copy joins";
  ASSERT_TRUE(host.logged("> Play!")) << host.log();
  // The guest's client joined the server first, the host's own after it: the guest is told of
  // both, the host of itself, and its server took both connections.
  EXPECT_TRUE(guest.logged("Player 'Bob' joined.")) << guest.log();
  EXPECT_TRUE(guest.logged("Player 'Ann' joined.")) << guest.log();
  EXPECT_TRUE(host.logged("Player 'Ann' joined.")) << host.log();
  EXPECT_EQ(timesIn(host.log(), "Accepting connection..."), 2) << host.log();

  // The new game opens with its story: Escape ends each of its stacks, as a player skips them.
  for (Player* p : {&host, &guest}) {
    SCOPED_TRACE(p->name);
    const Screenshot play = pastTheStory(*p->window);
    EXPECT_TRUE(hudShown(play)) << play.name;
    EXPECT_EQ(kill(p->gamePid, 0), 0) << "the game runs";
  }
}
