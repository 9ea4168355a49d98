// The session screen in the screen stack, frame by frame on a fake clock, with the other side of
// each session (a LAN server or client, a remote host or joiner, the master server) played in the
// same process on loopback sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/Client.h"
#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWorldMap.h"
#include "game/session/ContextNetManager.h"
#include "game/weapons/BulletContinuous.h"
#include "platform/Audio.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/InputEvents.h"
#include "support/InputState.h"
#include "support/NetWire.h"
#include "support/Session.h"
#include "support/SoundCheck.h"
#include "support/TestEngine.h"
#include "support/WorldlessHost.h"
#include "tools/masterserver/MasterServer.h"
#include "tools/masterserver/MasterSocket.h"

namespace {

using Protocol = MasterServerProtocol;
using Lines = std::vector<std::string>;

constexpr uint32_t LOOPBACK = 0x0100007Fu;
constexpr uint32_t LOOPBACK_BROADCAST = 0xFFFFFF7Fu;  // 127.255.255.255
constexpr double FRAME = 0.01;

NetConnection* loopbackSocket() {
  return new NetConnection(NetAddress(LOOPBACK, 0));
}

// A port that nothing holds at the moment.
int freePort() {
  NetConnection probe(NetAddress(0u, 0));
  return probe.bindAddress.getPort();
}

class ContextNetManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    loadGameData();
    kiv->timer.period = FRAME;
    savedLanAddress = ContextNetManager::lanAddress;
    SavedSettings::running->maxPlayers = 2;
  }

  void TearDown() override {
    if (net != nullptr) delete net;
    ContextNetManager::lanAddress = savedLanAddress;
  }

  // The screen as the front end makes it: stored as the session manager and pushed.
  void open(int32_t mode, bool keywordMatch = false) {
    net = new ContextNetManager(mode, keywordMatch);
    currentSessionManager = net;
    stack.push(net);
  }

  void frame() {
    ++kiv->frames;
    clock.advance(FRAME);
    kiv->timer.wait();
    if (master != nullptr) master->serve(*masterSocket, kiv->getTime());
    for (auto& side : sides) side();
    stack.tickFrame(0.0, 0.0);
    holdInput();
    // A popped screen deletes itself.
    if (net != nullptr && stack.top() != net) net = nullptr;
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }

  void run(double seconds) {
    runUntil([] { return false; }, seconds);
  }

  // The pointer on the button and the mouse pressed, for the next frame.
  static void click(const MenuButton* button) {
    pointAt(button->position.x, button->position.y);
    pressMouseButton();
  }

  bool inState(int32_t state) const { return net != nullptr && net->state == state; }

  // A local game plays: its server holds the one player and the client has the world.
  bool localGameJoined() const {
    return inState(ContextNetManager::PLAYING) && net->client->root != nullptr &&
           rootOf(*hostingServer)->countPlayers() == 1;
  }

  Lines lines() const {
    const auto& l = net->messages->getLines();
    return Lines(l.begin(), l.end());
  }

  bool saw(const std::string& text) const {
    Lines l = lines();
    return std::find(l.begin(), l.end(), text) != l.end();
  }

  // A master server in this process on a loopback socket, the record pointing to it.
  void startMasterServer(MasterServer::Options options = {}) {
    options.interval = 2.0;
    options.expiry = 6.0;
    masterSocket = std::make_unique<MasterSocket>(NetAddress(LOOPBACK, 0));
    master = std::make_unique<MasterServer>(
        options, [this](Packet& datagram, const NetAddress& to) { masterSocket->send(datagram, to); });
    SavedSettings::running->masterServerAddress = masterSocket->boundAddress();
  }

  // A heartbeat of another player of the game from its own socket.
  void heartbeatFrom(NetConnection& socket, bool hostingInGame, int32_t playerCount, uint64_t token = 0) {
    Protocol::Heartbeat h;
    h.hostingInGame = hostingInGame;
    h.replyRequested = !hostingInGame && token == 0;
    h.gameName = "VQ4Yorn";
    h.gameVersion = std::strtod(GAME_VERSION, nullptr);
    h.playerCount = playerCount;
    h.maxPlayers = 2;
    h.token = token;
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    socket.sendRaw(p, masterSocket->boundAddress());
  }

  // Another player registers as the game does: its first heartbeat's reply gives the token that
  // its next heartbeat carries.
  void registerFrom(NetConnection& socket, bool hostingInGame, int32_t playerCount) {
    heartbeatFrom(socket, hostingInGame, playerCount);
    Protocol::Reply registered = replyAt(socket);
    ASSERT_EQ(registered.type, Protocol::TYPE_REGISTERED);
    heartbeatFrom(socket, hostingInGame, playerCount, registered.token);
  }

  // The next master-server reply that reaches the socket, read whole; type -1 when none came.
  Protocol::Reply replyAt(NetConnection& socket) {
    Protocol::Reply reply;
    for (int i = 0; i < 100 && reply.type < 0; ++i) {
      frame();
      while (Packet* p = socket.receive()) {
        Protocol::Reply r;
        bool read = p->sourceAddress == masterSocket->boundAddress() && Protocol::readReply(*p, &r);
        socket.releasePacket(p);
        if (read) {
          reply = r;
          break;
        }
      }
    }
    return reply;
  }

  // How a matched partner never plays: it sends nothing at all; as a host it answers the CONNECT
  // with an ACCEPT and sends nothing more; as a joiner it takes the ACCEPT and sends its first
  // datagram, which makes its node, and nothing more.
  enum class Silence { NOTHING, ACCEPT_ONLY, FIRST_DATAGRAM_ONLY };

  // A partner that never plays sends the game back to the master server on its socket after the
  // partner wait, with a line that says so, never to "Stop.", and its heartbeat names the partner.
  // The master server does not match it again with that address, which registered again too, and
  // an honest player who comes next joins its game.
  void meetsAnotherAfterASilentPartner(bool gameHosts, Silence silence = Silence::NOTHING) {
    startMasterServer();
    std::unique_ptr<NetConnection> silent(new NetConnection(NetAddress(0x0200007Fu, 0)));  // 127.0.0.2
    std::unique_ptr<NetConnection> honest(new NetConnection(NetAddress(0x0300007Fu, 0)));  // 127.0.0.3
    if (!gameHosts) registerFrom(*silent, false, 0);  // waited longer: it hosts
    open(ContextNetManager::MODE_INTERNET);
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
    if (gameHosts) registerFrom(*silent, false, 0);
    const std::string partner = silent->bindAddress.toString();
    ASSERT_TRUE(runUntil([&] { return saw("Matched with: " + partner); }, 1.0));
    const double matchedAt = kiv->getTime();
    EXPECT_TRUE(saw(gameHosts ? "Game will be hosted on this computer." : "Game is hosted remotely."));
    // The partner's own host: it answers and takes datagrams as any host does, and sends nothing of
    // its own.
    std::unique_ptr<NetHost> fake;
    bool partnerAnswered = false, stopped = false, played = false;
    if (silence != Silence::NOTHING) {
      fake = std::make_unique<NetHost>(NetRole::GAME_INTERNET, !gameHosts, ContextNetManager::roleSettings());
      fake->maxNodeCount = 4;
      fake->setConnection(silent.get(), false);
      const NetAddress host(LOOPBACK, net->connection->bindAddress.getPort());
      sides.push_back([&fake, gameHosts, host, frames = 0, firstSent = false]() mutable {
        fake->service();
        if (!gameHosts) return;
        if (fake->getNodeCount() == 0 && frames++ % 20 == 0) fake->connect(host);
        if (fake->getNodeCount() > 0 && !firstSent) {
          Packet empty(0);
          fake->sendMessage(empty, fake->getNodes().front().get());
          firstSent = true;
        }
      });
    }
    // The wait a partner has, for a remote client or a host's answer alike.
    const std::string noAnswer = "No answer from " + partner + ". Looking for another player...";
    ASSERT_TRUE(runUntil(
        [&] {
          if (net->client != nullptr && net->client->getNodeCount() > 0) partnerAnswered = true;
          if (hostingServer != nullptr && hostingServer->getNodeCount() > 0) partnerAnswered = true;
          stopped = stopped || inState(ContextNetManager::STOPPED);
          played = played || inState(ContextNetManager::PLAYING);
          return saw(noAnswer);
        },
        9.0));
    EXPECT_NEAR(kiv->getTime() - matchedAt, ContextNetManager::PARTNER_WAIT, 0.05);
    EXPECT_EQ(partnerAnswered, silence != Silence::NOTHING) << "its ACCEPT made the joiner's node, or its "
                                                               "first datagram the host's";
    EXPECT_FALSE(played);
    EXPECT_FALSE(stopped);
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
    sides.clear();
    fake.reset();
    Lines l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(Lines(l.end() - 4, l.end()),
              (Lines{noAnswer, "Registering...", "Sucessful registration!", "Waiting for match..."}));
    EXPECT_EQ(std::count(l.begin(), l.end(), "Play!"), 0);
    EXPECT_EQ(hostingServer, nullptr);
    EXPECT_EQ(net->client, nullptr);
    EXPECT_EQ(net->worldMap, nullptr);
    const NetAddress listed(LOOPBACK, net->connection->bindAddress.getPort());
    ASSERT_TRUE(runUntil([&] { return master->find(listed) != nullptr; }, 0.5)) << "listed again";
    EXPECT_NE(engine.readFile("VQ4Yorn.log").find(" says " + partner + " never answered."), std::string::npos)
        << "its heartbeat named the partner, and the master server took it";

    heartbeatFrom(*silent, false, 0, master->tokenFor(silent->bindAddress));
    run(1.0);
    EXPECT_NE(master->find(silent->bindAddress), nullptr);
    EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_MATCH)) << "not matched with it again";

    registerFrom(*honest, false, 0);
    Protocol::Reply match = replyAt(*honest);
    ASSERT_EQ(match.type, Protocol::TYPE_MATCH);
    EXPECT_FALSE(match.match.youHost);
    EXPECT_EQ(match.match.peer.getPort(), listed.getPort());
    auto joiner = std::make_unique<Client>(NetRole::GAME_INTERNET, ContextNetManager::roleSettings());
    joiner->setConnection(honest.get(), false);
    joiner->start(NetAddress(LOOPBACK, match.match.peer.getPort()));
    play(*joiner);
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 3.0));
    EXPECT_TRUE(saw("Matched with: " + honest->bindAddress.toString()));
    EXPECT_EQ(joiner->getNodeCount(), 1);
    sides.clear();
  }

  // The frame of a side that the test plays: the role ticks as its machine would.
  template <class Role>
  void play(Role& role) {
    sides.push_back([&role] { role.tick(kiv->getTime(), kiv->getFrameTime()); });
  }

  FakeClock clock;
  TestEngine engine;
  GameDataLoaded data;  // the stack's pointer and the game's pictures
  ContextManager stack;
  ContextNetManager* net = nullptr;
  std::unique_ptr<MasterSocket> masterSocket;
  std::unique_ptr<MasterServer> master;
  std::vector<std::function<void()>> sides;
  NetAddress savedLanAddress;
};

TEST_F(ContextNetManagerTest, ALocalGameReachesPlayAndEndsInTheStackWithTheMenuMusic) {
  auto* music = static_cast<SoundStream*>(kiv->pResourceManager->find("musicMenu", true));
  kiv->pKivAudio->playMusic(music);
  open(ContextNetManager::MODE_LOCAL);
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_LOCAL_CLIENT));
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 1.0));
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr) << "entering fades the music out";
  EXPECT_EQ(lines(), (Lines{"Waiting for our local client to connect...", "Play!"}));
  ASSERT_NE(hostingServer, nullptr);
  ASSERT_TRUE(
      runUntil([&] { return hostingServer->getNodeCount() == 1 && net->client->root != nullptr; }, 1.0))
      << "the world reached the client";
  EXPECT_FALSE(net->bShowPointer);

  // Escape never leaves the screen; the pause menu's quit does.
  pushKey(SDL_SCANCODE_ESCAPE, true);
  kiv->pKivInput->poll();
  frame();
  ASSERT_TRUE(inState(ContextNetManager::PLAYING));
  net->client->quitReason = 1;
  frame();
  EXPECT_TRUE(inState(ContextNetManager::STOPPED));
  frame();
  EXPECT_EQ(net, nullptr) << "a local session leaves the screen when it stops";
  EXPECT_EQ(stack.top(), nullptr) << "a quit is no game over: no high-score table";
  EXPECT_EQ(hostingServer, nullptr);
  EXPECT_EQ(currentSessionManager, nullptr);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, music);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("> User requested exit."), std::string::npos);
}

// A player quits from the pause menu while the lightning beam fires and a boss's explosion rings
// out: once the session has ended, the menu music plays from its start and nothing else sounds.
TEST_F(ContextNetManagerTest, TheEndOfASessionLeavesOnlyTheMenuMusicPlaying) {
  Decoded menuMusic = decodeOgg("sfx/music/VQ4ChristmasTheme.ogg");
  ASSERT_EQ(menuMusic.rate, 44100);
  ASSERT_EQ(menuMusic.channels, 2);
  Sound* blast = kiv->pResourceManager->get<Sound>("explosionBoss");
  ASSERT_GT(blast->info.length, 22050u) << "it would still sound as the session ends";
  open(ContextNetManager::MODE_LOCAL);
  ASSERT_TRUE(runUntil([&] { return localGameJoined(); }, 2.0));
  {
    OnRole on(*hostingServer);
    holdGame(rootOf(*hostingServer));
  }
  Client* client = net->client;
  PlayerObject* ship = nullptr;
  ASSERT_TRUE(runUntil(
      [&] {
        ship = shipOf(*hostingServer, client->hostUID);
        return ship != nullptr && ship->state == PlayerObject::IN_PLAY;
      },
      10.0));
  {
    OnRole on(*hostingServer);
    ship->installWeapon(4, 0);
  }
  run(0.5);
  const int32_t beamId = ship->getWeapon()->firstChild()->UID;
  pressKeys({SavedSettings::running->keyFire});
  Sound* loop = kiv->pResourceManager->get<Sound>("lightningMiss");
  ASSERT_TRUE(runUntil(
      [&] {
        auto* beam = dynamic_cast<BulletContinuous*>(client->lookupObject(static_cast<uint32_t>(beamId)));
        return beam != nullptr && beam->soundEmitter.getSound() == loop;
      },
      2.0));
  {
    OnRole on(*client);
    playSoundLocal(blast);
  }
  EXPECT_GT(loudness(plat::audio::test::advance(2000), 0, 2000), 1e-3) << "the game sounds";

  // Escape opens the pause menu over the world, which stands still, the beam firing on.
  pressKeys({1, SavedSettings::running->keyFire});
  ASSERT_TRUE(runUntil([&] { return rootOf(*client)->getOverlay() != nullptr; }, 1.0));
  net->client->quitReason = 1;
  ASSERT_TRUE(runUntil([&] { return net == nullptr; }, 1.0));
  EXPECT_EQ(hostingServer, nullptr);
  releaseInput();
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, kiv->pResourceManager->find("musicMenu", true));
  EXPECT_LT(worstDifference(plat::audio::test::advance(44100), menuMusic, 0, 44100, 1, 1.0, 1.0, false), 1e-4)
      << "the menu music from its start, alone";
}

TEST_F(ContextNetManagerTest, ALocalGameOverShowsTheHighScoreTableWithTheNewEntryPulsing) {
  ProfileManager::running->add("Ann");
  SavedSettings::running->resetHighScores();
  open(ContextNetManager::MODE_LOCAL);
  ASSERT_TRUE(runUntil([&] { return localGameJoined(); }, 2.0));
  {
    // The game lost in its seventh wave with 55,555 points.
    OnRole on(*hostingServer);
    RootObject* root = rootOf(*hostingServer);
    holdGame(root);
    GameController* gc = root->getGameController();
    gc->waveNumber = 7;
    gc->gameStats.score = 55555;
    gc->setState(GameController::GAME_OVER, 0.0);
  }
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<ContextHighScores*>(stack.top()) != nullptr; }, 30.0));
  auto* table = static_cast<ContextHighScores*>(stack.top());
  EXPECT_EQ(ProfileManager::running->newestHighScore, 5);
  EXPECT_EQ(ContextHighScores::rowOf(SavedSettings::running->highScores[5]),
            (ContextHighScores::Row{"Ann", "7", "55,555"}));
  EXPECT_EQ(ContextHighScores::rowOf(SavedSettings::running->highScores[6]),
            (ContextHighScores::Row{"...", "5", "50,000"}));
  frame();
  EXPECT_NE(table->rowColour(5), 0xFFFFFFFFu);
  EXPECT_EQ(table->rowColour(4), 0xFFFFFFFFu);
  EXPECT_EQ(hostingServer, nullptr) << "the session has ended beneath";
  // OK: the finished session beneath goes with the table.
  table->bFinished = true;
  frame();
  EXPECT_EQ(stack.top(), nullptr);
}

TEST_F(ContextNetManagerTest, ALanSearchFindsAServerByBroadcast) {
  // The LAN server of another machine, on a port of this test's own.
  NetConnection* serverSocket = new NetConnection(NetAddress(0u, 0));
  int port = serverSocket->bindAddress.getPort();
  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, port);
  Server other(NetRole::GAME_LAN, 4, ContextNetManager::roleSettings());
  other.setConnection(serverSocket, true);
  other.start();
  play(other);

  open(ContextNetManager::MODE_LAN);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 2.0));
  EXPECT_EQ(lines(), (Lines{"Creating local client...", "Waiting for our local client to connect...",
                            "Joining 127.0.0.1:" + std::to_string(port) + "...", "Play!"}));
  EXPECT_EQ(net->client->getNodes().front()->address.getPort(), port);
  EXPECT_TRUE(runUntil([&] { return other.getNodeCount() == 1; }, 1.0));
  EXPECT_EQ(hostingServer, nullptr);
  // The other machine's server goes: this client loses it and the session stops with the reason.
  sides.clear();
  other.removeAllNodes();
  stack.pTransition->target = 1.0f;
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 1.0));
  EXPECT_EQ(stack.pTransition->target, 0.0f) << "a stopped session uncovers the screen";
  Lines l = lines();
  EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"Disconnected from server.", "Stop."}));
  EXPECT_FALSE(net->tryAgainButton->bNoRender);
}

// The search's own address alone while a test moves it; at the limited broadcast, every interface's
// broadcast address besides, on the LAN port (which ones the machine has, its platform test says).
// Each round's networks are those its addresses reach: answers come only from there.
TEST_F(ContextNetManagerTest, TheLanSearchAddsTheInterfacesBroadcastAddressesToTheLimitedBroadcast) {
  const plat::net::Subnet loopbackNetwork{0x0000007Fu, 0x000000FFu};  // 127.0.0.0/8
  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, freePort());
  const SearchRound moved = ContextNetManager::lanSearchRound();
  EXPECT_TRUE(moved.alsoTo.empty());
  EXPECT_EQ(moved.networks, std::vector<plat::net::Subnet>{loopbackNetwork});
  open(ContextNetManager::MODE_LAN);
  ASSERT_TRUE(inState(ContextNetManager::WAITING_FOR_LOCAL_CLIENT));
  ASSERT_TRUE(net->client->searchRounds) << "the search's client asks at every round";
  net->bFinished = true;
  frame();

  ContextNetManager::lanAddress = savedLanAddress;
  ASSERT_EQ(ContextNetManager::lanAddress, NetAddress(0xFFFFFFFFu, ContextNetManager::LAN_PORT));
  const SearchRound lan = ContextNetManager::lanSearchRound();
  for (const NetAddress& a : lan.alsoTo) {
    EXPECT_EQ(a.getPort(), ContextNetManager::LAN_PORT) << a.toString();
    EXPECT_NE(a.getIP(), 0xFFFFFFFFu) << "the limited broadcast goes once";
    EXPECT_NE(a.bytes()[0], 127) << "never the loopback";
    EXPECT_TRUE(std::any_of(lan.networks.begin(), lan.networks.end(), [&a](const plat::net::Subnet& net) {
      return net.contains(a.getIP());
    })) << a.toString();
  }
  EXPECT_NE(std::find(lan.networks.begin(), lan.networks.end(), loopbackNetwork), lan.networks.end())
      << "a copy on this machine answers from the loopback";
}

TEST_F(ContextNetManagerTest, ARefusingLanServerIsShownAndItsPortCannotBeServedOn) {
  NetConnection* serverSocket = new NetConnection(NetAddress(0u, 0));
  const int port = serverSocket->bindAddress.getPort();
  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, port);
  NetSettings newer = ContextNetManager::roleSettings();
  newer.gameVersion = newer.oldestPeerVersion = "9.00";
  Server other(NetRole::GAME_LAN, 4, newer);
  other.setConnection(serverSocket, true);
  other.start();
  play(other);

  open(ContextNetManager::MODE_LAN);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 6.0));
  const std::string refusal =
      std::string("CLIENT failure: You need at least version 9.00 of the game (you have ") + GAME_VERSION +
      ").";
  Lines l = lines();
  EXPECT_GE(std::count(l.begin(), l.end(), refusal), 4) << "the client asks once a second";
  EXPECT_EQ(Lines(l.end() - 3, l.end()),
            (Lines{"No replies. Creating server...",
                   "Cannot serve on port " + std::to_string(port) + ": EADDRINUSE.", "Stop."}));
  sides.clear();
}

TEST_F(ContextNetManagerTest, WithoutAnAnswerTheLanSearchServesAndAPlayerFindsItByBroadcast) {
  int port = freePort();
  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, port);
  open(ContextNetManager::MODE_LAN);
  run(4.9);
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_LOCAL_CLIENT));
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_REMOTE_CLIENT); }, 0.2));
  EXPECT_TRUE(saw("No replies. Creating server..."));
  ASSERT_NE(hostingServer, nullptr);
  EXPECT_EQ(hostingServer->gameType, NetRole::GAME_LAN);
  EXPECT_EQ(hostingServer->connection->bindAddress.getPort(), port);
  EXPECT_FALSE(net->tryAgainButton->bNoRender) << "a LAN server may search again";
  run(10.0);
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_REMOTE_CLIENT))
      << "a LAN server waits without a time-out";

  // Another machine searches by broadcast and finds it; then this machine's own client joins.
  Client other(NetRole::GAME_LAN, ContextNetManager::roleSettings());
  other.setConnection(new NetConnection(NetAddress(0u, 0)), true);
  other.start(ContextNetManager::lanAddress);
  play(other);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 3.0));
  EXPECT_EQ(other.getNodeCount(), 1);
  EXPECT_TRUE(runUntil([&] { return hostingServer->getNodeCount() == 2; }, 1.0));
  Lines l = lines();
  EXPECT_EQ(Lines(l.end() - 4, l.end()), (Lines{"Waiting for remote client...", "Creating local client...",
                                                "Waiting for our local client to connect...", "Play!"}));
  sides.clear();
}

// A machine that answers the search first, and the search's first datagram too, and then sends no
// world once held the joining game ("Play!" without a world) for as long as it liked. Now the
// screen shows the host it joins and plays only once a world has come; a real server answering in
// the same round is joined first, as its answer brings its world. A search that hears only the
// worldless host joins it after the host's time to answer, leaves it, and serves after its
// time-out.
TEST_F(ContextNetManagerTest, ALanSearchPrefersTheHostThatSendsItsWorldAndSaysWhichHostItJoins) {
  for (bool realServer : {true, false}) {
    SCOPED_TRACE(realServer ? "a real server answers too" : "only the worldless host answers");
    NetConnection* serverSocket = loopbackSocket();
    const int port = serverSocket->bindAddress.getPort();
    std::unique_ptr<Server> other;
    if (realServer) {
      other = std::make_unique<Server>(NetRole::GAME_LAN, 4, ContextNetManager::roleSettings());
      other->setConnection(serverSocket, true);
      other->start();
      play(*other);
    } else {
      delete serverSocket;
    }
    ContextNetManager::lanAddress = NetAddress(LOOPBACK, port);
    WorldlessHost worldless(NetAddress(0x0500007Fu, port));  // 127.0.0.5 on the searched port
    const std::string worldlessAt = worldless.connection->bindAddress.toString();
    open(ContextNetManager::MODE_LAN);
    const NetAddress searcher(LOOPBACK, net->connection->bindAddress.getPort());
    // It answers before it is asked, every frame.
    sides.push_back([&] {
      worldless.sendAccept(searcher, worldless.acceptIdFor(searcher));
      worldless.frame();
    });
    const double start = kiv->getTime();
    auto leave = [&] {
      net->bFinished = true;
      frame();
      sides.clear();
    };
    if (!realServer) {
      ASSERT_TRUE(runUntil([&] { return saw("No replies. Creating server..."); }, 10.0));
      EXPECT_GE(kiv->getTime() - start, ContextNetManager::LOCAL_CLIENT_TIMEOUT - FRAME);
      Lines l = lines();
      EXPECT_EQ(std::count(l.begin(), l.end(), "Joining " + worldlessAt + "..."), 1)
          << "and left it for good";
      EXPECT_FALSE(saw("Play!"));
      leave();
      continue;
    }
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 2.0));
    EXPECT_LE(kiv->getTime() - start, Client::REPLY_WAIT);
    const std::string realAt = "127.0.0.1:" + std::to_string(port);
    Lines l = lines();
    EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"Joining " + realAt + "...", "Play!"}));
    EXPECT_FALSE(saw("Joining " + worldlessAt + "..."));
    EXPECT_EQ(net->client->getNodes().front()->address.toString(), realAt);
    EXPECT_TRUE(runUntil([&] { return other->getNodeCount() == 1; }, 1.0));
    EXPECT_EQ(hostingServer, nullptr);
    leave();
  }
}

// Answers from addresses that never receive there (forged sources), a spray of new ones every
// frame, once held the screen on "Joining ..." for good. The search joins none of them: after its
// time it serves, as when nobody answers, and Cancel ends the screen at any moment before.
TEST_F(ContextNetManagerTest, ForgedAnswersHoldNeitherTheLanSearchNorItsCancel) {
  const int port = freePort();
  ContextNetManager::lanAddress = NetAddress(LOOPBACK, port);
  std::vector<std::unique_ptr<NetConnection>> strangers;
  for (uint32_t i = 0; i < 8; ++i)
    strangers.push_back(std::make_unique<NetConnection>(NetAddress(0x0500007Fu + (i << 24), port)));
  constexpr double kNever = -1.0;
  for (double cancelAt : {0.0, 0.3, 1.0, 2.5, ContextNetManager::LOCAL_CLIENT_TIMEOUT - 0.05, kNever}) {
    SCOPED_TRACE(cancelAt);
    open(ContextNetManager::MODE_LAN);
    const NetAddress searcher(LOOPBACK, net->connection->bindAddress.getPort());
    uint32_t round = 0;
    sides.push_back([&] {
      ++round;
      for (uint32_t i = 0; i < strangers.size(); ++i)
        strangers[i]->sendRaw(*acceptDatagram(0x51000000u + round * 8 + i, 0x56000000u + round * 8 + i),
                              searcher);
    });
    const double start = kiv->getTime();
    if (cancelAt != kNever) {
      run(cancelAt);
      click(net->cancelButton);
      frame();
      frame();
      EXPECT_EQ(net, nullptr) << "Cancel ends the screen";
      sides.clear();
      continue;
    }
    ASSERT_TRUE(runUntil([&] { return saw("No replies. Creating server..."); }, 10.0));
    EXPECT_GE(kiv->getTime() - start, ContextNetManager::LOCAL_CLIENT_TIMEOUT - FRAME);
    for (const std::string& line : lines()) EXPECT_EQ(line.find("Joining"), std::string::npos) << line;
    net->bFinished = true;
    frame();
    sides.clear();
  }
}

// A search whose probes were still being spent on forged answers once served at its time-out all
// the same. It goes on while answers come from machines it has not found wanting: past its
// time-out here, where 96 addresses answer and 16 are probed a round, and a server that starts
// answering meanwhile is joined.
TEST_F(ContextNetManagerTest, ALanSearchGoesOnPastItsTimeOutWhileUntriedMachinesAnswer) {
  NetConnection* serverSocket = loopbackSocket();
  const int port = serverSocket->bindAddress.getPort();
  ContextNetManager::lanAddress = NetAddress(LOOPBACK, port);
  std::vector<std::unique_ptr<NetConnection>> strangers;
  for (uint32_t i = 0; i < 96; ++i)
    strangers.push_back(
        std::make_unique<NetConnection>(NetAddress(0x0500007Fu + (i << 16), port)));  // 127.0.i.5
  Server other(NetRole::GAME_LAN, 4, ContextNetManager::roleSettings());
  other.setConnection(serverSocket, true);
  other.start();
  bool serving = false;
  open(ContextNetManager::MODE_LAN);
  const NetAddress searcher(LOOPBACK, net->connection->bindAddress.getPort());
  const double start = kiv->getTime();
  sides.push_back([&] {
    if (kiv->frames % 5 == 0)
      for (uint32_t i = 0; i < strangers.size(); ++i)
        strangers[i]->sendRaw(*acceptDatagram(0x51000000u + i, 0x56000000u + i), searcher);
    // The server starts answering after the search's time-out.
    serving = serving || kiv->getTime() - start > ContextNetManager::LOCAL_CLIENT_TIMEOUT + 0.5;
    if (serving) other.tick(kiv->getTime(), kiv->getFrameTime());
  });
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 15.0));
  EXPECT_GT(kiv->getTime() - start, ContextNetManager::LOCAL_CLIENT_TIMEOUT);
  EXPECT_FALSE(saw("No replies. Creating server..."));
  EXPECT_EQ(net->client->getNodes().front()->address, other.connection->bindAddress);
  EXPECT_TRUE(runUntil([&] { return other.getNodeCount() == 1; }, 1.0));
  EXPECT_EQ(hostingServer, nullptr);
  net->bFinished = true;
  frame();
  sides.clear();
}

TEST_F(ContextNetManagerTest, ATakenLanPortStopsTheSessionWithTheReason) {
  NetConnection holder(NetAddress(0u, 0));
  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, holder.bindAddress.getPort());
  open(ContextNetManager::MODE_LAN);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 6.0));
  Lines l = lines();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(Lines(l.end() - 3, l.end()),
            (Lines{"No replies. Creating server...",
                   "Cannot serve on port " + std::to_string(holder.bindAddress.getPort()) + ": EADDRINUSE.",
                   "Stop."}));
  EXPECT_EQ(hostingServer, nullptr);
  EXPECT_EQ(net->connection, nullptr);

  // "Try again" searches afresh.
  click(net->tryAgainButton);
  frame();
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_LOCAL_CLIENT));
  EXPECT_EQ(lines(), (Lines{"Creating local client...", "Waiting for our local client to connect..."}));
}

TEST_F(ContextNetManagerTest, AnInternetHostRegistersIsJoinedAndKeepsRegisteredWhilePlaying) {
  startMasterServer();
  SavedSettings::running->maxPlayers = 3;
  open(ContextNetManager::MODE_INTERNET);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
  EXPECT_EQ(lines(), (Lines{"Registering...", "Sucessful registration!", "Waiting for match..."}));
  EXPECT_DOUBLE_EQ(net->heartbeatInterval, 2.0);
  const NetAddress host = net->connection->bindAddress;
  ASSERT_TRUE(runUntil([&] { return master->find(NetAddress(LOOPBACK, host.getPort())) != nullptr; }, 0.1))
      << "listed at once: its token went back with the next heartbeat";

  // A second player registers later and is sent here.
  std::unique_ptr<NetConnection> joinerSocket(loopbackSocket());
  registerFrom(*joinerSocket, false, 0);
  Protocol::Reply match = replyAt(*joinerSocket);
  ASSERT_EQ(match.type, Protocol::TYPE_MATCH);
  EXPECT_FALSE(match.match.youHost);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_REMOTE_CLIENT); }, 1.0));
  EXPECT_TRUE(saw("Matched with: " + joinerSocket->bindAddress.toString()));
  EXPECT_TRUE(saw("Game will be hosted on this computer."));
  ASSERT_NE(net->worldMap, nullptr);
  ASSERT_NE(hostingServer, nullptr);
  EXPECT_EQ(hostingServer->connection, net->connection) << "the host serves on the socket it registered from";

  auto joiner = std::make_unique<Client>(NetRole::GAME_INTERNET, ContextNetManager::roleSettings());
  joiner->setConnection(joinerSocket.get(), false);
  joiner->start(match.match.peer);
  play(*joiner);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 3.0));
  EXPECT_EQ(joiner->getNodeCount(), 1);
  EXPECT_TRUE(runUntil([&] { return hostingServer->getNodeCount() == 2; }, 1.0));
  run(3.0);
  const Player* entry = master->find(NetAddress(LOOPBACK, host.getPort()));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->heartbeat.hostingInGame);
  EXPECT_EQ(entry->heartbeat.playerCount, 2);

  // A third player is sent to the running game: the host opens the way with a probe.
  std::unique_ptr<NetConnection> third(loopbackSocket());
  registerFrom(*third, false, 0);
  bool probed = false;
  for (int i = 0; i < 100 && !probed; ++i) {
    frame();
    while (Packet* p = third->receive()) {
      probed = probed || (p->sourceAddress.getPort() == host.getPort() && Protocol::isProbe(*p));
      third->releasePacket(p);
    }
  }
  EXPECT_TRUE(probed);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("Sent probe."), std::string::npos);

  // The joiner leaves: the host invites more players and tells the master server within a second.
  sides.clear();
  joiner.reset();
  ASSERT_TRUE(runUntil(
      [&] { return master->find(NetAddress(LOOPBACK, host.getPort()))->heartbeat.playerCount == 1; }, 1.5));
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("Inviting more players..."), std::string::npos);

  // A host whose frames stop (its window lost the focus) falls silent and is forgotten.
  for (double end = kiv->getTime() + 7.0; kiv->getTime() < end;) {
    clock.advance(FRAME);
    kiv->timer.wait();
    master->serve(*masterSocket, kiv->getTime());
  }
  EXPECT_EQ(master->find(NetAddress(LOOPBACK, host.getPort())), nullptr);
}

TEST_F(ContextNetManagerTest, AnInternetJoinerIsMatchedWithAWaitingHostAndConnects) {
  startMasterServer();
  std::unique_ptr<NetConnection> hostSocket(loopbackSocket());
  registerFrom(*hostSocket, false, 0);

  open(ContextNetManager::MODE_INTERNET);
  Protocol::Reply match = replyAt(*hostSocket);
  ASSERT_EQ(match.type, Protocol::TYPE_MATCH);
  ASSERT_TRUE(match.match.youHost);
  // The remote host serves on its registered socket.
  Server remote(NetRole::GAME_INTERNET, 2, NetSettings{});
  remote.setConnection(hostSocket.get(), false);
  remote.start();
  play(remote);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 5.0));
  EXPECT_TRUE(saw("Matched with: " + hostSocket->bindAddress.toString()));
  EXPECT_TRUE(saw("Game is hosted remotely."));
  EXPECT_EQ(hostingServer, nullptr);
  EXPECT_EQ(net->client->connection, net->connection) << "the joiner connects from its registered socket";
  EXPECT_TRUE(runUntil([&] { return remote.getNodeCount() == 1; }, 1.0));
  sides.clear();
}

TEST_F(ContextNetManagerTest, TheMasterServersErrorStopsTheSession) {
  MasterServer::Options options;
  options.minVersion = 9.0;
  startMasterServer(options);
  open(ContextNetManager::MODE_INTERNET);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 1.0));
  Lines l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "Registering...");
  EXPECT_EQ(l[1].rfind("Received error: ", 0), 0u) << l[1];
  EXPECT_GT(l[1].size(), std::string("Received error: ").size());
  EXPECT_EQ(l[2], "Stop.");
}

// A master server that never answers (or none at all) gets three attempts 3 s apart.
TEST_F(ContextNetManagerTest, WithoutAnAnswerRegistrationGivesUpAfterThreeAttempts) {
  struct Case {
    bool addressSet;
    int heartbeatsHeard;
  };
  for (const Case& c : {Case{true, 3}, Case{false, 0}}) {
    SCOPED_TRACE(c.addressSet);
    std::unique_ptr<NetConnection> silent(loopbackSocket());
    SavedSettings::running->masterServerAddress = c.addressSet ? silent->bindAddress : NetAddress();
    open(ContextNetManager::MODE_INTERNET);
    run(8.9);
    EXPECT_TRUE(inState(ContextNetManager::REGISTERING));
    EXPECT_EQ(datagramsSent(*net->connection), c.heartbeatsHeard) << "nothing goes to the cleared address";
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 0.2));
    EXPECT_EQ(lines(), (Lines{"Registering...", "Attempt 1: No response.", "Attempt 2: No response.",
                              "Attempt 3: No response.", "Try running the network wizard again.", "Stop."}));
    int heard = 0;
    while (Packet* p = silent->receive()) {
      Protocol::Request request;
      if (Protocol::readRequest(*p, &request) && request.type == Protocol::TYPE_HEARTBEAT &&
          request.heartbeat.replyRequested)
        ++heard;
      silent->releasePacket(p);
    }
    EXPECT_EQ(heard, c.heartbeatsHeard);

    // "Try again" starts over with an empty list and a fresh socket.
    click(net->tryAgainButton);
    frame();
    EXPECT_TRUE(inState(ContextNetManager::REGISTERING));
    EXPECT_EQ(lines(), (Lines{"Registering..."}));
    click(net->cancelButton);
    frame();
    frame();
    EXPECT_EQ(net, nullptr);
  }
}

TEST_F(ContextNetManagerTest, JunkOnThePortDoesNotHoldBackTheAnswer) {
  // The test plays the master server: a flood of junk, from it and from elsewhere, then its answer.
  std::unique_ptr<NetConnection> fakeMaster(loopbackSocket()), stranger(loopbackSocket());
  SavedSettings::running->masterServerAddress = fakeMaster->bindAddress;
  open(ContextNetManager::MODE_INTERNET);
  const NetAddress to = NetAddress(LOOPBACK, net->connection->bindAddress.getPort());
  Packet junk(64), registered(64), strangersReply(64);
  uint8_t bytes[3] = {0x07, 0x01, 0x02};
  junk.doBytes(bytes, 3);
  Protocol::writeRegistered(strangersReply, 1.0, 66);
  Protocol::writeRegistered(registered, 5.0, 77);
  for (int i = 0; i < 200; ++i) {
    fakeMaster->sendRaw(junk, to);
    stranger->sendRaw(strangersReply, to);
  }
  fakeMaster->sendRaw(registered, to);
  frame();
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_MATCH));
  EXPECT_DOUBLE_EQ(net->heartbeatInterval, 5.0) << "only the master server's reply counts";
  EXPECT_EQ(net->masterServerToken, 77u);
  // Once registered, only a match counts.
  Packet again(64);
  Protocol::writeRegistered(again, 9.0, 77);
  fakeMaster->sendRaw(again, to);
  frame();
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_MATCH));
  EXPECT_DOUBLE_EQ(net->heartbeatInterval, 5.0);
}

// The heartbeats that reach the socket since it was last looked at.
std::vector<Protocol::Heartbeat> heartbeatsAt(NetConnection& socket) {
  std::vector<Protocol::Heartbeat> heard;
  while (Packet* p = socket.receive()) {
    Protocol::Request request;
    if (Protocol::readRequest(*p, &request) && request.type == Protocol::TYPE_HEARTBEAT)
      heard.push_back(request.heartbeat);
    socket.releasePacket(p);
  }
  return heard;
}

// The master server lists a game only once its heartbeat carries the token of the registered
// reply: the game sends it back at once, in every heartbeat after, and again at once when the
// master server gives another (it started again), waiting or running a game.
TEST_F(ContextNetManagerTest, TheMasterServersTokenGoesBackAtOnceAndWhenItChanges) {
  std::unique_ptr<NetConnection> fakeMaster(loopbackSocket());
  SavedSettings::running->masterServerAddress = fakeMaster->bindAddress;
  open(ContextNetManager::MODE_INTERNET);
  const NetAddress to = NetAddress(LOOPBACK, net->connection->bindAddress.getPort());
  auto registered = [&](uint64_t token) {
    Packet p(64);
    Protocol::writeRegistered(p, 5.0, token);
    fakeMaster->sendRaw(p, to);
  };
  // What the game sends within the next frames.
  auto heardWithin = [&](double seconds) {
    std::vector<Protocol::Heartbeat> heard;
    for (double end = kiv->getTime() + seconds; kiv->getTime() < end;) {
      frame();
      for (const Protocol::Heartbeat& h : heartbeatsAt(*fakeMaster)) heard.push_back(h);
    }
    return heard;
  };
  std::vector<Protocol::Heartbeat> heard = heardWithin(0.05);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].replyRequested);
  EXPECT_EQ(heard[0].token, 0u) << "a new socket has none";
  EXPECT_DOUBLE_EQ(heard[0].gameVersion, static_cast<double>(std::strtof(GAME_VERSION, nullptr)));

  const struct {
    const char* what;
    uint64_t given;
    size_t heartbeats;  // sent at once
    uint64_t carried;
  } replies[] = {
      {"the registration", 0x1111, 1, 0x1111},
      {"the same token again", 0x1111, 0, 0x1111},
      {"another token", 0x2222, 1, 0x2222},
      {"none (a master server before tokens)", 0, 0, 0x2222},
  };
  for (const auto& r : replies) {
    SCOPED_TRACE(r.what);
    registered(r.given);
    heard = heardWithin(0.05);
    EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_MATCH));
    ASSERT_EQ(heard.size(), r.heartbeats);
    for (const Protocol::Heartbeat& h : heard) {
      EXPECT_EQ(h.token, r.carried);
      EXPECT_FALSE(h.replyRequested);
    }
  }
  heard = heardWithin(5.1);
  ASSERT_EQ(heard.size(), 1u) << "the interval's heartbeat";
  EXPECT_EQ(heard[0].token, 0x2222u);

  // A running game takes a new token too, and its next heartbeat carries it within a second.
  ASSERT_TRUE(runUntil([&] { return !net->startAnywayButton->bNoRender; }, 5.0));
  click(net->startAnywayButton);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 1.0));
  heardWithin(0.1);
  registered(0x3333);
  heard = heardWithin(1.1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].hostingInGame);
  EXPECT_EQ(heard[0].token, 0x3333u);
}

// The report of a partner that never answered goes once, in the next heartbeat, which carries the
// token, and only to a master server whose registered reply said that it takes reports: an older
// one would read the heartbeat as malformed.
TEST_F(ContextNetManagerTest, APartnerThatNeverAnsweredIsNamedOnceToAMasterServerThatTakesReports) {
  for (bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "a master server that takes reports" : "an older master server");
    std::unique_ptr<NetConnection> fakeMaster(loopbackSocket()), silent(loopbackSocket());
    SavedSettings::running->masterServerAddress = fakeMaster->bindAddress;
    open(ContextNetManager::MODE_INTERNET);
    const NetAddress to(LOOPBACK, net->connection->bindAddress.getPort());
    Packet registered(64);
    Protocol::writeRegistered(registered, 30.0, 0x1111, takes);
    fakeMaster->sendRaw(registered, to);
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
    Packet match(64);
    Protocol::Match m;
    m.peer = silent->bindAddress;
    Protocol::writeMatch(match, m);
    fakeMaster->sendRaw(match, to);
    ASSERT_TRUE(runUntil([&] { return saw("Matched with: " + m.peer.toString()); }, 1.0));
    heartbeatsAt(*fakeMaster);
    ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::REGISTERING); }, 4.0));
    // The registration, unanswered here, asks again after its 3 s.
    std::vector<Protocol::Heartbeat> heard;
    for (double end = kiv->getTime() + 3.5; kiv->getTime() < end;) {
      frame();
      for (const Protocol::Heartbeat& h : heartbeatsAt(*fakeMaster)) heard.push_back(h);
    }
    ASSERT_EQ(heard.size(), 2u);
    for (const Protocol::Heartbeat& h : heard) {
      EXPECT_TRUE(h.replyRequested);
      EXPECT_EQ(h.token, 0x1111u);
    }
    EXPECT_EQ(heard[0].noShow.toString(), (takes ? m.peer : NetAddress()).toString());
    EXPECT_TRUE(heard[1].noShow == NetAddress()) << "once";
    click(net->cancelButton);
    frame();
    frame();
    ASSERT_EQ(net, nullptr);
  }
}

TEST_F(ContextNetManagerTest, AHostThatNeverAnswersSendsTheGameBackToWaitAndTheNextPlayerMeetsIt) {
  meetsAnotherAfterASilentPartner(false);
}

TEST_F(ContextNetManagerTest, AJoinerThatNeverComesSendsTheGameBackToWaitAndTheNextPlayerMeetsIt) {
  meetsAnotherAfterASilentPartner(true);
}

TEST_F(ContextNetManagerTest, AHostThatSendsAnAcceptAndNoWorldSendsTheGameBackToWaitNotToStop) {
  meetsAnotherAfterASilentPartner(false, Silence::ACCEPT_ONLY);
}

TEST_F(ContextNetManagerTest, AJoinerThatSendsOnlyItsFirstDatagramSendsTheGameBackToWait) {
  meetsAnotherAfterASilentPartner(true, Silence::FIRST_DATAGRAM_ONLY);
}

// The master server takes a player off its list only for an unregistration with its token.
TEST_F(ContextNetManagerTest, AnInternetSessionThatEndsIsTakenOffTheListAtOnce) {
  startMasterServer();
  open(ContextNetManager::MODE_INTERNET);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
  const NetAddress listed(LOOPBACK, net->connection->bindAddress.getPort());
  ASSERT_TRUE(runUntil([&] { return master->find(listed) != nullptr; }, 0.1));
  click(net->cancelButton);
  ASSERT_TRUE(runUntil([&] { return net == nullptr; }, 0.1));
  EXPECT_TRUE(runUntil([&] { return master->find(listed) == nullptr; }, 1.0))
      << "gone long before it would fall silent (6 s)";
}

TEST_F(ContextNetManagerTest, WithoutAMatchThePlayerMayStartAnywayAndBeJoinedLater) {
  startMasterServer();
  open(ContextNetManager::MODE_INTERNET);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::WAITING_FOR_MATCH); }, 1.0));
  EXPECT_TRUE(net->startAnywayButton->bNoRender);
  run(9.9);
  EXPECT_TRUE(net->startAnywayButton->bNoRender);
  run(0.2);
  Lines l = lines();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(Lines(l.end() - 3, l.end()),
            (Lines{"No suitable games found.", "You can either wait here for another player,",
                   "or start playing anyway and be joined later."}));
  EXPECT_TRUE(inState(ContextNetManager::WAITING_FOR_MATCH));
  EXPECT_FALSE(net->startAnywayButton->bNoRender);
  EXPECT_NE(master->find(NetAddress(LOOPBACK, net->connection->bindAddress.getPort())), nullptr)
      << "the heartbeats went on";

  click(net->startAnywayButton);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::PLAYING); }, 1.0));
  ASSERT_NE(hostingServer, nullptr);
  EXPECT_EQ(hostingServer->gameType, NetRole::GAME_INTERNET);
  run(3.0);
  const Player* entry = master->find(NetAddress(LOOPBACK, net->connection->bindAddress.getPort()));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->heartbeat.hostingInGame);
  EXPECT_EQ(entry->heartbeat.playerCount, 1);
}

TEST_F(ContextNetManagerTest, APlaybackShowsTheRecordedWorldAtOnceAndStopsAtItsEnd) {
  // A local game records what its client receives.
  open(ContextNetManager::MODE_LOCAL);
  ASSERT_TRUE(
      runUntil([&] { return inState(ContextNetManager::PLAYING) && net->client->root != nullptr; }, 1.0));
  run(0.5);
  net->client->quitReason = 1;
  ASSERT_TRUE(runUntil([&] { return net == nullptr; }, 0.1));

  open(ContextNetManager::MODE_PLAYBACK);
  EXPECT_TRUE(inState(ContextNetManager::PLAYING));
  EXPECT_EQ(net->connection, nullptr);
  EXPECT_EQ(net->client->getNodeCount(), 1);
  ASSERT_TRUE(runUntil([&] { return inState(ContextNetManager::STOPPED); }, 5.0));
  Lines l = lines();
  EXPECT_EQ(Lines(l.end() - 2, l.end()), (Lines{"Playback finished.", "Stop."}));
  EXPECT_NE(net, nullptr) << "a stopped playback stays with its messages";
}

// Outside play the session screen stands on the menus' stars, which keep drifting; the running
// game draws its own background, and the menus' stars are neither ticked nor drawn under it. Told by the
// whole stack's picture with the menus' stars shown and hidden, in the band between the message list and the
// buttons.
TEST_F(ContextNetManagerTest, OutsidePlayTheScreenStandsOnTheMenusStars) {
  auto* stars = new ContextStarfield();  // the game-wide object's, deleted with it
  ContextStarfield::running = stars;
  auto* field = static_cast<Renderable*>(stars->firstChild());
  auto picture = [this](bool starsShown, Renderable* starField) {
    starField->bNoRender = !starsShown;
    drawFrame(stack, 0xFF000000);
    starField->bNoRender = false;
    return readBackBuffer();
  };
  auto starPixels = [&] {
    const Picture with = picture(true, field), without = picture(false, field);
    int changed = 0;
    for (int y = row(100.0f); y < row(-200.0f); ++y)
      for (int x = 0; x < with.width; ++x) changed += sameColour(with.at(x, y), without.at(x, y), 8) ? 0 : 1;
    return changed;
  };

  ContextNetManager::lanAddress = NetAddress(LOOPBACK_BROADCAST, freePort());
  open(ContextNetManager::MODE_LAN);
  run(0.5);
  ASSERT_TRUE(inState(ContextNetManager::WAITING_FOR_LOCAL_CLIENT));
  const float climbed = stars->pCamera->position.y;
  EXPECT_GT(starPixels(), 200) << "stars behind the waiting screen";
  run(0.5);
  EXPECT_GT(stars->pCamera->position.y, climbed) << "ticked with the screen";
  net->bFinished = true;
  frame();
  ASSERT_EQ(net, nullptr);

  open(ContextNetManager::MODE_LOCAL);
  ASSERT_TRUE(
      runUntil([&] { return inState(ContextNetManager::PLAYING) && net->client->root != nullptr; }, 1.0));
  frame();  // the one in which the screen gave up its background
  const float standing = stars->pCamera->position.y;
  run(0.5);
  EXPECT_EQ(net->pBefore, nullptr);
  EXPECT_EQ(stars->pCamera->position.y, standing) << "not ticked under the game";
  const Picture game = picture(true, field);
  int lit = 0;
  for (uint32_t c : game.pixels) lit += sameColour(c, 0xFF000000, 24) ? 0 : 1;
  EXPECT_GT(lit, 2000) << "the game is drawn";
  EXPECT_EQ(starPixels(), 0) << "the game's own background alone";
  net->client->quitReason = 1;
  ASSERT_TRUE(runUntil([&] { return net == nullptr; }, 0.1));
}

TEST(MenuWorldMapTest, ThePinReadsTheMapAsEquirectangular) {
  TestEngine engine;
  loadGameData();
  struct Case {
    plat::math::Vec3 location;
    float x, y;  // in map pixels from its centre, before the scale
  };
  const Case cases[] = {{{0, 0, -1}, 0, 0},
                        {{1, 0, 0}, 128, 0},
                        {{0, 0.70710678f, -0.70710678f}, 0, 64},
                        {{-1, 0, 0}, -128, 0}};
  for (const Case& c : cases) {
    MenuWorldMap map(10.0f, -150.0f, 0.0f, 0.5f, 0);
    map.setLocation(c.location);
    EXPECT_NEAR(map.pushpin->position.x, 10.0f + 0.5f * c.x, 0.01f);
    EXPECT_NEAR(map.pushpin->position.y, -150.0f + 0.5f * c.y, 0.01f);
  }
}

}  // namespace
