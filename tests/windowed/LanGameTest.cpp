// LAN games as players meet them on one machine, each copy of the game in its own data folder,
// driven by the X server's own key and pointer events.
// Two copies from a fresh install, every setting at its default: each player types a name, opens
// In-house multiplayer from the game mode page and goes through the network wizard, whose
// connection test fails (no name resolves here) and goes on for a LAN game to Finish; the first
// finds no server and serves on the LAN port, the second finds it by broadcast and joins; both play.
// Four copies with the network set up: one serves, three join, they play a little, the host
// pauses, and every machine's world (the state file each writes while the pause stands) is the
// server's.
// Two machines on a cable of their own without a router (static addresses, no default route, no
// way to the limited broadcast address): the host serves, the other finds it from the menus by its
// network's broadcast address and joins; both play. The same with a stranger on the switch that
// forges answers to the search, floods the host and forges the host's goodbye to the guest.
// The game stands still while its window is not in front, so each copy has an X server of its own
// (the first one the test's), where its window keeps the focus. The copies share a network of
// their own (a user and network namespace with only the loopback, where the broadcast address
// leads and no name resolves; or the cable's two), so the search reaches neither the machine's LAN
// nor another run's game, and the connection test reaches no web host.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/SavedSettings.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/session/PauseDump.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/NetWizardWalk.h"
#include "support/PauseFile.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/SettingsFile.h"
#include "support/VethCable.h"

namespace {

constexpr double kPatience = 60;

// The network namespace's shell: the loopback up and the only route, so that the broadcast address
// (and every other) leads back to this machine; "ready" in the folder once it stands.
const char* const kNetwork =
    "ip link set lo up && ip route add default dev lo src 127.0.0.1 && touch ready && exec sleep 900";

// The pause menu over the game: its window of 384 by 256 with Resume above Quit.
bool pauseMenuShown(const Screenshot& s) {
  return dialogShown(s, 384, 256) && buttonAt(s, 0, 25) && buttonAt(s, 0, -25);
}

bool playShown(const Screenshot& s) {
  return hudShown(s) && !pauseMenuShown(s);
}

// A ship in the lower part of the field, left of the corner's messages: its body and exhaust light
// more than the stars there.
bool shipShown(const Screenshot& s) {
  return playShown(s) && s.lit(0, 430, 560, 560, 90) > 700;
}

// A copy of the game, its folder and its window.
struct Player {
  std::string name, dir, exe;
  pid_t machine = -1;             // the namespaces it runs in
  std::unique_ptr<Process> game;  // the game, or the X server that runs it
  pid_t gamePid = -1;
  std::string display;  // empty on the test's own X server
  std::unique_ptr<GameWindow> window;

  std::string log() const { return logIn(dir); }
  bool logged(const std::string& line, double seconds = kPatience) const {
    return loggedIn(dir, line, seconds);
  }
  std::string pauseFile() const { return dir + "/pause.txt"; }
};

class LanGame : public testing::Test {
 protected:
  ~LanGame() override {
    attacks.clear();
    // The game first: the X server of its own ends after it.
    for (Player& p : players)
      if (p.gamePid > 0) kill(p.gamePid, SIGKILL);
    for (Player& p : players)
      if (p.game) p.game->wait(10);
    if (network) network->wait(0.1);
    cable.reset();
  }

  // The shared network; where no namespace of our own can be made, the test is skipped.
  void startNetwork() {
    network = std::make_unique<Process>("/usr/bin/unshare",
                                        std::vector<std::string>{"-rn", "sh", "-c", kNetwork}, root);
    pollUntil([&] { return std::filesystem::exists(root + "/ready") || !network->running(); });
    if (std::filesystem::exists(root + "/ready")) return;
    const ProcessResult r = network->wait(1);
    GTEST_SKIP() << "no network namespace of our own here (unshare -rn): " << r.err;
  }

  // The cable between two machines of their own, or the switch of three; where it cannot be made,
  // the test is skipped.
  void startCable(const VethCable::Machine& first, const VethCable::Machine& second) {
    cable = std::make_unique<VethCable>(root, first, second);
    if (!cable->failure().empty()) GTEST_SKIP() << cable->failure();
  }
  void startSwitch(const VethCable::Machine& first, const VethCable::Machine& second,
                   const VethCable::Machine& third) {
    cable = std::make_unique<VethCable>(root, first, second, third);
    if (!cable->failure().empty()) GTEST_SKIP() << cable->failure();
  }

  // Ann on the cable's first machine and Bob on its second, their network set up.
  std::pair<Player&, Player&> annHostsAndBobJoinsOnTheCable() {
    players.reserve(2);
    Player& host = addPlayer("Ann", true);
    Player& guest = addPlayer("Bob", true);
    host.machine = cable->machine(0);
    guest.machine = cable->machine(1);
    return {host, guest};
  }

  // The stranger's attack on the third machine, in the background until it ends or the test does.
  void stranger(const std::vector<std::string>& attack) {
    std::vector<std::string> args = cable->enter(2);
    args.erase(args.begin());
    args.emplace_back(VQ4_LAN_STRANGER);
    args.insert(args.end(), attack.begin(), attack.end());
    attacks.push_back(std::make_unique<Process>("/usr/bin/nsenter", args, root));
  }

  // An empty folder, as a fresh install leaves it; or one with the player's profile and the
  // network set up, in a window.
  Player& addPlayer(const std::string& name, bool networkSetUp) {
    Player& p = players.emplace_back();
    p.name = name;
    p.dir = root + "/" + name;
    std::filesystem::create_directory(p.dir);
    p.exe = copyExecutable(p.dir, "VQ4Lan" + name);
    if (networkSetUp) {
      writeSettingsFile(p.dir, [](SavedSettings& s) {
        s.bNetworkConfigured = true;
        s.bFullScreen = false;
      });
      writeProfilesFile(p.dir, {name});
    }
    return p;
  }

  // The copy started in the shared network (on an X server of its own if so asked), writing its
  // state at a pause.
  void launch(Player& p, bool ownXServer) {
    // The shell notes its display and its process id, which the game takes over.
    const std::string start =
        "echo \"$DISPLAY\" > display && echo $$ > game.pid && exec /usr/bin/nsenter -t " +
        std::to_string(p.machine > 0 ? p.machine : network->pid()) + " -U -n --preserve-credentials -- '" +
        p.exe + "'";
    std::vector<std::string> args = {"-c", start};
    if (ownXServer) args = {VQ4_OWN_X_SERVER, "1024x768x24", "/bin/sh", "-c", start};
    p.game = std::make_unique<Process>(
        "/bin/sh", args, p.dir,
        std::vector<std::string>{"PLAT_MSGBOX=log", "PLAT_BROWSER=log", kHoldOpening,
                                 std::string(PauseDump::VARIABLE) + "=" + p.pauseFile()});
  }

  // Once its self-test has run: past the logo and the intro (held until seen) to the main menu; on
  // a first run the player types the name first.
  void toTheMainMenu(Player& p) {
    ASSERT_TRUE(p.logged(kSelfTestDone)) << p.name << ": " << p.game->wait(0.1).err;
    p.gamePid = std::atoi(readTextFile(p.dir + "/game.pid").c_str());
    p.display = readTextFile(p.dir + "/display");
    while (!p.display.empty() && p.display.back() == '\n') p.display.pop_back();
    p.window = p.display.empty() ? std::make_unique<GameWindow>(p.dir)
                                 : std::make_unique<GameWindow>(p.dir, p.display);
    const bool firstRun = !std::filesystem::exists(p.dir + "/VQ4Yorn.pro");
    using Step = std::pair<bool (*)(const Screenshot&), const char*>;
    for (auto [shown, key] : {Step{logoShown, "space"}, Step{introShown, "Escape"}}) {
      const Screenshot seen = p.window->waitForPicture(shown, kPatience);
      ASSERT_TRUE(shown(seen)) << p.name << ": " << seen.name;
      p.window->press(key);
    }
    if (firstRun) {
      const Screenshot entry = p.window->waitForPicture(nameEntryShown, kPatience);
      ASSERT_TRUE(nameEntryShown(entry)) << p.name << ": " << entry.name;
      p.window->type(p.name);
      p.window->press("Return");
    }
    const Screenshot menu = p.window->waitForPicture(
        [](const Screenshot& s) { return mainMenuButtonsShown(s) && !nameEntryShown(s); }, kPatience);
    ASSERT_TRUE(mainMenuButtonsShown(menu)) << p.name << ": " << menu.name;
  }

  // Save the World, In-house multiplayer: the game mode page with the LAN game chosen.
  void chooseLan(Player& p) {
    p.window->clickAt(0, -50);
    const Screenshot mode = p.window->waitForPicture(gameModePageShown, kPatience);
    ASSERT_TRUE(gameModePageShown(mode)) << p.name << ": " << mode.name;
    p.window->clickAt(-200, 75);
  }

  // Next on the game mode page.
  static void next(Player& p) { p.window->clickAt(300, kBottomRowY); }

  // Started, to the main menu and the LAN game chosen on the game mode page.
  void toTheLanChoice(Player& p, bool ownXServer) {
    launch(p, ownXServer);
    toTheMainMenu(p);
    if (HasFatalFailure()) return;
    chooseLan(p);
  }

  // The wizard from the game mode page without a web host: the test fails, says so and what is
  // left, and the chain goes on to Finish.
  void throughTheWizardWithoutTheInternet(Player& p) {
    SCOPED_TRACE(p.name);
    throughTheNetWizard(*p.window, p.dir, "> Failed.", [&](int attempt) {
      const std::string log = p.log();
      EXPECT_EQ(firstMissing(log, {"> Please check your internet connection and try again.", "> Failed.",
                                   std::string("> ") + ContextNetWizard::FAILED_LINES[0],
                                   std::string("> ") + ContextNetWizard::FAILED_LINES[1]}),
                "")
          << log;
      EXPECT_EQ(timesIn(log, "> Connection test was successful."), 0) << attempt;
    });
  }

  // The new game opens with its story: Escape ends each of its stacks, as a player skips them,
  // until the game shows (a pause that an Escape too many opened is resumed).
  void skipTheStory(Player& p) {
    SCOPED_TRACE(p.name);
    const Screenshot play = p.window->waitForPicture(
        [&p](const Screenshot& s) {
          if (playShown(s)) return true;
          if (pauseMenuShown(s))
            p.window->clickAt(0, 25);  // Resume
          else
            p.window->press("Escape");
          return false;
        },
        kPatience);
    ASSERT_TRUE(playShown(play)) << play.name;
  }

  // The host finds nobody and serves; then the guest finds it and joins, and both play. Each goes
  // through the wizard first when so asked (its network not set up yet). `whileServing` runs once
  // the host serves.
  void serveThenJoin(
      Player& host, Player& guest, bool throughTheWizard, const std::function<void()>& whileServing = [] {}) {
    toTheLanChoice(host, false);
    if (HasFatalFailure()) return;
    if (throughTheWizard) throughTheWizardWithoutTheInternet(host);
    if (HasFatalFailure()) return;
    // Next (again, after the wizard): the network is set up, so the LAN session opens.
    next(host);
    ASSERT_TRUE(host.logged("> No replies. Creating server...")) << host.log();
    ASSERT_TRUE(host.logged("> Waiting for remote client...")) << host.log();
    whileServing();

    toTheLanChoice(guest, true);
    if (HasFatalFailure()) return;
    if (throughTheWizard) throughTheWizardWithoutTheInternet(guest);
    if (HasFatalFailure()) return;
    next(guest);
    ASSERT_TRUE(guest.logged("> Play!")) << guest.log();
    EXPECT_EQ(guest.log().find("Creating server"), std::string::npos) << "the second copy joins";
    ASSERT_TRUE(host.logged("> Play!")) << host.log();
    // The guest's client joined the server first, the host's own after it: the guest is told of
    // both, the host of itself, and its server took both connections.
    EXPECT_TRUE(guest.logged("Player 'Bob' joined.")) << guest.log();
    EXPECT_TRUE(guest.logged("Player 'Ann' joined.")) << guest.log();
    EXPECT_TRUE(host.logged("Player 'Ann' joined.")) << host.log();
    EXPECT_EQ(timesIn(host.log(), "Accepting connection..."), 2) << host.log();
  }

  // Both past the story into the game, which runs on.
  void bothPlay(Player& host, Player& guest) {
    for (Player* p : {&host, &guest}) {
      skipTheStory(*p);
      EXPECT_EQ(kill(p->gamePid, 0), 0) << p->name << ": the game runs";
    }
  }

  GameFolder folder{"vq4lan"};  // the games' folders and the network's
  const std::string& root = folder.path;
  std::unique_ptr<Process> network;
  std::unique_ptr<VethCable> cable;
  std::vector<Player> players;
  std::vector<std::unique_ptr<Process>> attacks;
};

}  // namespace

TEST_F(LanGame, TwoCopiesFromAFreshInstallGoThroughTheWizardWithoutTheInternetServeFindAndPlay) {
  startNetwork();
  if (IsSkipped()) return;
  players.reserve(2);
  Player& host = addPlayer("Ann", false);
  Player& guest = addPlayer("Bob", false);

  serveThenJoin(host, guest, true);
  if (HasFatalFailure()) return;
  bothPlay(host, guest);
}

TEST_F(LanGame, TwoMachinesOnACableWithoutARouterFindEachOtherFromTheMenusAndPlay) {
  startCable({"10.77.0.1/24", ""}, {"10.77.0.2/24", ""});
  if (IsSkipped()) return;
  auto [host, guest] = annHostsAndBobJoinsOnTheCable();

  serveThenJoin(host, guest, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(guest.logged("> Connected to 10.77.0.1:23006.")) << guest.log();
  // Without a default route the limited broadcast cannot be sent: the search says so once, however
  // many rounds it ran, and went on by the cable's broadcast address.
  for (const Player* p : {&host, &guest}) {
    EXPECT_EQ(timesIn(p->log(), "WARNING: sendto() failed with error ENETUNREACH."), 1)
        << p->name << p->log();
    EXPECT_EQ(timesIn(p->log(), "No CONNECT reaches 255.255.255.255:23006"), 1) << p->name;
  }
  bothPlay(host, guest);
}

// The stranger answers every search it hears with forged ACCEPTs from addresses of the LAN that are
// nobody's, each followed by forged replies to the guest's first datagram from the same address,
// and sprays more, while it floods the host with DISCONNECTs that name no node; once the
// guest plays, it reads the host's id from an ACCEPT of its own and forges the host's DISCONNECT
// with it, and sequenced datagrams, to every port of the guest. The guest joins the host all the
// same, and both play on.
TEST_F(LanGame, AStrangerOnTheSwitchNeitherKeepsTheGuestFromTheHostNorEndsItsGame) {
  startSwitch({"10.77.0.1/24", ""}, {"10.77.0.2/24", ""}, {"10.77.0.66/24", ""});
  if (IsSkipped()) return;
  auto [host, guest] = annHostsAndBobJoinsOnTheCable();

  serveThenJoin(host, guest, false, [&] {
    stranger({"forge-replies", "3", "200", "10.77.0.100", "100", "300"});
    stranger({"control-flood", "10.77.0.1:23006", "disconnect", "20000", "300"});
  });
  if (HasFatalFailure()) return;
  for (auto& attack : attacks) EXPECT_TRUE(attack->running()) << "the stranger attacks throughout";
  EXPECT_TRUE(guest.logged("> Connected to 10.77.0.1:23006.")) << guest.log();
  EXPECT_EQ(timesIn(guest.log(), "> Joining "), 1) << "the host alone\n" << guest.log();
  stranger({"end-session", "10.77.0.1:23006", "10.77.0.2", "3"});
  ProcessResult forged = attacks.back()->wait(kPatience);
  EXPECT_EQ(forged.exitCode, 0) << forged.err;
  bothPlay(host, guest);
  EXPECT_EQ(timesIn(guest.log(), "Disconnected from"), 0) << guest.log();
  EXPECT_EQ(timesIn(host.log(), "has left the game"), 0) << host.log();
}

TEST_F(LanGame, FourCopiesPlayOneGameAndEveryMachineAgreesWithTheServer) {
  startNetwork();
  if (IsSkipped()) return;
  players.reserve(4);
  Player& host = addPlayer("Ann", true);
  for (const char* name : {"Bob", "Cid", "Dee"}) addPlayer(name, true);

  toTheLanChoice(host, false);
  if (HasFatalFailure()) return;
  next(host);
  ASSERT_TRUE(host.logged("> Waiting for remote client...")) << host.log();
  // The others join one after another, each started when it is its turn.
  for (size_t i = 1; i < players.size(); ++i) {
    Player& p = players[i];
    toTheLanChoice(p, true);
    if (HasFatalFailure()) return;
    next(p);
    ASSERT_TRUE(p.logged("> Play!")) << p.log();
    EXPECT_EQ(p.log().find("Creating server"), std::string::npos) << p.name << " joins";
  }
  ASSERT_TRUE(loggedTimesIn(host.dir, "Accepting connection...", 4, kPatience)) << host.log();

  // One player's Escape ends a story stack for everybody.
  skipTheStory(host);
  if (HasFatalFailure()) return;
  for (Player& p : players) {
    const Screenshot play = p.window->waitForPicture(playShown, kPatience);
    ASSERT_TRUE(playShown(play)) << p.name << ": " << play.name;
  }
  // A little play once the ships are in: each moves and fires.
  const Screenshot ships = host.window->waitForPicture(shipShown, kPatience);
  ASSERT_TRUE(shipShown(ships)) << ships.name;
  for (Player& p : players)
    for (const char* key : {"Left", "space", "Right", "space"}) p.window->press(key);

  // The host pauses (again only while the pause has not come: a press between two frames of a
  // slow run is not seen): the game stands still on every machine, each of which writes its state.
  Screenshot paused;
  for (int press = 0; press < 3 && !pauseMenuShown(paused); ++press) {
    host.window->press("Escape");
    paused = host.window->waitForPicture(pauseMenuShown, 20);
  }
  ASSERT_TRUE(pauseMenuShown(paused)) << paused.name;
  for (Player& p : players) {
    const Screenshot shown = p.window->waitForPicture(pauseMenuShown, kPatience);
    ASSERT_TRUE(pauseMenuShown(shown)) << p.name << ": " << shown.name;
  }
  for (const Player& p : players)
    ASSERT_TRUE(waitForFile(p.pauseFile(), "[client]", kPatience)) << p.name << "\n" << p.log();
  const std::string server = blockOf(readTextFile(host.pauseFile()), "[server]");
  ASSERT_NE(server.find("\nplayer 3 '"), std::string::npos) << "four players: " << server;
  for (const Player& p : players)
    EXPECT_EQ(blockOf(readTextFile(p.pauseFile()), "[client]"), server)
        << p.name << " differs from the server";
}
