#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/net/Node.h"
#include "engine/screen/Context.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/frontend/ContextHUD.h"
#include "platform/Net.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/NetWire.h"
#include "support/Session.h"

namespace {

bool hasLine(const Client& c, const std::string& line) {
  const auto& m = c.getMessages();
  return std::find(m.begin(), m.end(), line) != m.end();
}

// Many small objects, enough that the world no longer fits one message.
void crowd(Session& s, int count) {
  NetRole* saved = currentNetRole;
  currentNetRole = s.server.get();
  for (int i = 0; i < count; ++i) {
    auto* o = new KivBase();
    s.server->registerObject(o, 0);
    s.server->root->addLast(o);
  }
  s.server->resetOutgoing();
  currentNetRole = saved;
}

}  // namespace

TEST(Server, AJoiningClientGetsTheWorldAndItsPlayerAndEveryoneHearsOfIt) {
  Session s(1);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Client& bob = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  std::string log = s.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Server::onConnect(): Sending initial client state: "), std::string::npos);
  EXPECT_TRUE(hasLine(ann, "Player 'Ann' joined."));
  EXPECT_TRUE(hasLine(ann, "Player 'Ann-1' joined.")) << "names are unique on the server";
  EXPECT_TRUE(hasLine(bob, "Player 'Ann-1' joined."));
  EXPECT_FALSE(hasLine(bob, "Player 'Ann' joined.")) << "that came before its snapshot";
  PlayerInfo* own = rootOf(bob)->findPlayerInfo(bob.hostUID);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->name, "Ann-1");
  EXPECT_EQ(own->playerNumber, 1);
  EXPECT_EQ(worldDifference(*s.server, ann), "");
  EXPECT_EQ(worldDifference(*s.server, bob), "");
}

TEST(Server, ALeavingClientsPlayerGoesOnEveryMachine) {
  Session s(2);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  uint32_t bobId = bob.hostUID;
  s.removeClient(bob);
  s.run(0.5);
  EXPECT_EQ(s.server->getNodeCount(), 1);
  EXPECT_EQ(rootOf(*s.server)->findPlayerInfo(bobId), nullptr);
  EXPECT_EQ(rootOf(ann)->findPlayerInfo(bobId), nullptr);
  EXPECT_TRUE(hasLine(ann, "Player 'Bob' has left the game."));
  EXPECT_EQ(worldDifference(*s.server, ann), "");
}

TEST(Server, AFullServerAndAnOldClientAreRefusedWithTheirReasons) {
  Session s(3, {}, 1);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  NetSettings old = Session::playerNamed("Old");
  old.gameVersion = "3.21";
  Client& late = s.addClient();
  Client& older = s.addClient(old);
  s.run(2.5);
  EXPECT_TRUE(hasLine(late, "Server is full."));
  EXPECT_TRUE(hasLine(older, "Server is full.")) << "the full test comes before the version";
  EXPECT_EQ(late.getNodeCount(), 0);
  EXPECT_EQ(ann.getNodeCount(), 1);
  std::string log = s.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("NetHost::onFailure(): CLIENT failure: Server is full."), std::string::npos);
}

// All ask at once, so that every one is still pending when the others' first datagrams come: a solo
// game once took a second player, and a fifth player ended a game of four through the fatal path.
TEST(Server, JoinsThatOverlapTakeNoMorePlayersThanTheServerAllows) {
  for (int most : {1, 2, 4}) {
    SCOPED_TRACE(most);
    Session s(20 + static_cast<uint32_t>(most), {}, most);
    for (int i = 0; i <= most; ++i) s.addClient(Session::playerNamed("P" + std::to_string(i)));
    EXPECT_EQ(fatalMessage([&] { s.run(3.0); }), "");
    EXPECT_EQ(s.server->getNodeCount(), most);
    EXPECT_EQ(rootOf(*s.server)->countPlayers(), most);
    int turnedAway = 0;
    for (const auto& c : s.clients) {
      if (c->root != nullptr) continue;
      ++turnedAway;
      EXPECT_TRUE(hasLine(*c, "Server is full."));
      EXPECT_EQ(c->quitReason, 2) << "its session ends rather than waiting for a server that is gone";
    }
    EXPECT_EQ(turnedAway, 1);
  }
}

TEST(Server, AnOldClientIsToldTheVersionItNeeds) {
  Session s(4);
  NetSettings old = Session::playerNamed("Old");
  old.gameVersion = "3.21";
  Client& oldOne = s.addClient(old);
  s.run(1.5);
  EXPECT_TRUE(hasLine(oldOne, "You need at least version 3.22 of the game (you have 3.21)."));
  EXPECT_EQ(s.server->getNodes().size(), 0u);
}

TEST(Server, AWorldTooBigForOneMessageIsRefusedNotFatal) {
  Session s(5);
  crowd(s, 12000);
  Client& ann = s.addClient();
  s.run(1.5);
  EXPECT_TRUE(hasLine(ann, Server::BUSY_TEXT));
  EXPECT_EQ(s.server->getNodes().size(), 0u);
  EXPECT_NE(s.engine.readFile("VQ4Yorn.log").find("NetHost::serviceInPacketSpecial(): Refusing 127.0.0."),
            std::string::npos);
}

TEST(Server, AWorldThatOutgrowsTheMessageBeforeTheFirstDatagramRefusesTheClientBeforeItJoins) {
  Session s(6);
  Client& ann = s.addClient();
  // The CONNECT is answered while the world still fits; it grows before the client's first datagram.
  ASSERT_TRUE(s.runUntil([&] { return ann.getNodeCount() == 1; }, 5.0));
  ASSERT_TRUE(s.server->getNodes().empty());
  crowd(s, 12000);
  s.run(1.0);
  EXPECT_TRUE(s.server->getNodes().empty());
  EXPECT_EQ(rootOf(*s.server)->countPlayers(), 0) << "no player was made";
  EXPECT_TRUE(hasLine(ann, Server::BUSY_TEXT));
  EXPECT_EQ(ann.quitReason, 2) << "the server said DISCONNECT";
  EXPECT_NE(s.engine.readFile("VQ4Yorn.log").find("NetHost::refuseNewcomer(): Refusing 127.0.0."),
            std::string::npos);
}

TEST(Server, ItsEndTellsEveryClientWithoutIssuingACall) {
  Session s(7);
  Client& ann = s.addClient();
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.removeServer();  // a call issued now, with no role current, would be fatal
  s.run(0.2);
  EXPECT_EQ(ann.quitReason, 2);
  EXPECT_EQ(bob.quitReason, 2);
  EXPECT_NE(s.engine.readFile("VQ4Yorn.log").find("Server::~Server(): SERVER stop"), std::string::npos);
}

TEST(Server, AClientSilentForFiveSecondsLosesItsPlayer) {
  Session s(8);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.link->setFaults({1.0, 0.0, 0.0, 0.0});
  s.run(4.5);
  EXPECT_EQ(s.server->getNodeCount(), 2);
  s.run(1.0);
  EXPECT_EQ(s.server->getNodeCount(), 0);
  EXPECT_EQ(rootOf(*s.server)->countPlayers(), 0);
  EXPECT_EQ(ann.quitReason, 2);
  EXPECT_TRUE(hasLine(ann, "Disconnected from " + ann.serverAddress.toString()));
  EXPECT_EQ(bob.quitReason, 2);
}

TEST(Server, ACrowdedWorldThatStillFitsReachesAJoinerOverARoughLink) {
  Session s(9, {0.2, 0.1, 0.0, 0.2});
  crowd(s, 7000);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  // Past the ship's spawn shield, whose end reaches the client a little later.
  s.run(6.0);
  EXPECT_EQ(worldDifference(*s.server, ann), "");
  std::string log = s.engine.readFile("VQ4Yorn.log");
  const std::string key = "Sending initial client state: ";
  size_t at = log.find(key);
  ASSERT_NE(at, std::string::npos);
  int bytes = std::atoi(log.c_str() + at + key.size());
  EXPECT_GT(bytes, 40000) << "a snapshot of many fragments";
  EXPECT_LE(bytes, NetRole::MESSAGE_CAPACITY);
}

TEST(Server, AChatLineReachesEveryClientAsASystemMessage) {
  Session s(10);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  {
    NetRole* saved = currentNetRole;
    currentNetRole = &ann;
    rootOf(ann)->findPlayerInfo(ann.hostUID)->sendChatMessage("gg\tall");
    currentNetRole = saved;
  }
  s.run(0.5);
  EXPECT_TRUE(hasLine(bob, "Ann: gg all")) << "a control character becomes a space";
  EXPECT_TRUE(hasLine(ann, "Ann: gg all"));
  EXPECT_NE(
      s.engine.readFile("VQ4Yorn.log").find("PlayerInfo::local_sendChatMessage(): Chat message: gg all"),
      std::string::npos);
}

namespace {

// A started server that notes the context its statistics are drawn in.
struct ViewedServer : Server {
  ViewedServer() : Server(NetRole::GAME_LOCAL, 1, NetSettings{}) {}
  void renderStats() override { statsContext = kiv->pCurrentContext; }
  Context* statsContext = nullptr;
};

}  // namespace

TEST(Server, InDebugModeF3ShowsItsWorldAndItsStatisticsGoUnderTheHeadsUpDisplay) {
  FakeClock clock;
  TestEngine engine{kWindowedConfig};
  auto white = loadTexture("white.tga", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
  loadGameData();  // from here on files come from the archive
  Context scene;
  ViewedServer server;
  server.start();
  {
    OnRole on(server);
    holdGame(rootOf(server));
  }
  currentNetRole = nullptr;
  constexpr uint32_t kGreen = 0xFF00FF00, kBlack = 0xFF000000;
  addSprite(server, white->getSkin(0), 0, 0, kGreen);  // over the whole world, which comes first
  ContextHUD* hud = rootOf(server)->getGameController()->getHud();
  ASSERT_NE(hud, nullptr);
  constexpr int kF3 = 61;
  const struct {
    bool debug, f3, drawn;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "debug " << c.debug << ", F3 " << c.f3);
    kiv->bNotDebug = !c.debug;
    kiv->pKivInput->keyTable[kF3] = c.f3 ? 0x80 : 0;
    server.tick(kiv->getTime(), 0.0);
    server.statsContext = nullptr;
    Picture p = drawWith(scene, kBlack, [&server] { server.render(); });
    EXPECT_PIXEL(p, column(0), row(0), c.drawn ? kGreen : kBlack);
    EXPECT_EQ(server.statsContext, hud);
    EXPECT_EQ(kiv->pCurrentContext, nullptr) << "the context the server found is given back";
  }
}

namespace {

// A socket on a loopback address of its own that sends what a hostile program would: 127.0.0.n,
// and from n = 256 on 127.0.1.0 and up.
struct Sender {
  explicit Sender(uint32_t n) {
    int error = 0;
    socket = plat::net::UdpSocket::open(&error);
    socket->setNonBlocking(true);
    socket->bind({0x0000007Fu + ((n & 0xFFu) << 24) + (((n >> 8) & 0xFFu) << 16), 0});
  }
  void send(const Packet& p, const NetAddress& to) {
    socket->sendTo(p.getBuffer(), p.getLength(), to.endpoint());
  }
  std::unique_ptr<plat::net::UdpSocket> socket;
};

// A server and its players on loopback, straight, without the relay of the session tests: the
// server may answer strangers. Frames on the fake clock; between the server's tick and the
// players' comes what a stranger sends (the first player's steps fall three frames after the
// server's, as they would between two machines).
struct Hosted {
  explicit Hosted(int32_t type = NetRole::GAME_LOCAL) : gameType(type) {
    loadGameData();
    kiv->timer.period = Session::FRAME;
    server = std::make_unique<Server>(gameType, 4, NetSettings{});
    server->setConnection(loopbackConnection(), true);
    server->start();
    {
      OnRole on(*server);
      holdGame(rootOf(*server));
    }
    currentNetRole = nullptr;
  }
  ~Hosted() {
    clients.clear();
    server.reset();
  }
  Client& join(const std::string& name) {
    clients.push_back(std::make_unique<Client>(gameType, Session::playerNamed(name)));
    currentNetRole = nullptr;
    clients.back()->setConnection(loopbackConnection(), true);
    clients.back()->start(server->connection->bindAddress);
    return *clients.back();
  }
  void frame() {
    ++kiv->frames;
    fake.advance(Session::FRAME);
    kiv->timer.wait();
    const double t = kiv->getTime();
    server->tick(t, kiv->getFrameTime());
    if (between) between();
    for (const auto& c : clients) c->tick(t, kiv->getFrameTime());
  }
  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }
  void run(double seconds) {
    for (double end = kiv->getTime() + seconds; kiv->getTime() < end;) frame();
  }
  bool inGame(size_t players) const {
    return server->getNodeCount() == static_cast<int>(players) &&
           rootOf(*server)->countPlayers() == static_cast<int>(players) &&
           std::all_of(clients.begin(), clients.end(),
                       [](const auto& c) { return c->getNodeCount() == 1 && c->quitReason == 0; });
  }
  const NetAddress& address() const { return server->connection->bindAddress; }

  int32_t gameType;
  FakeClock fake;
  TestEngine engine;
  std::unique_ptr<Server> server;
  std::vector<std::unique_ptr<Client>> clients;
  std::function<void()> between;
};

// A player in play, then seconds of a flood.
struct Flooded : Hosted {
  Flooded() {
    run(3 * Session::FRAME);
    join("Ann");
    ok = runUntil([this] { return inGame(1); }, 10.0);
  }
  void flood(double seconds, const std::function<void()>& each) {
    logBefore = engine.readFile("VQ4Yorn.log").size();
    between = each;
    run(seconds);
    between = nullptr;
  }
  size_t logGrowth() const { return engine.readFile("VQ4Yorn.log").size() - logBefore; }
  bool ok = false;
  size_t logBefore = 0;
};

constexpr int kPerFrame = 300;         // 30,000 a second: what any socket buffer holds a frame of
constexpr double kFloodSeconds = 7.0;  // past the five seconds that end a silent player

}  // namespace

TEST(ServerUnderFlood, ConnectsFromAStrangerLeaveThePlayerInAndTheLogShort) {
  Flooded f;
  ASSERT_TRUE(f.ok);
  Sender stranger(50);
  auto connect = connectDatagram("Stranger");
  f.flood(kFloodSeconds, [&] {
    for (int i = 0; i < kPerFrame; ++i) stranger.send(*connect, f.address());
  });
  EXPECT_TRUE(f.inGame(1));
  EXPECT_LT(f.logGrowth(), 16384u);
  for (const std::string& line : kiv->pConsole->getHistory())
    EXPECT_EQ(line.find("Connect attempt"), std::string::npos) << line;
}

TEST(ServerUnderFlood, ForgedGoodbyesLeaveThePlayerInAndTheLogShort) {
  Flooded f;
  ASSERT_TRUE(f.ok);
  Sender stranger(51);
  uint32_t id = 0x12345678u;
  f.flood(kFloodSeconds, [&] {
    for (int i = 0; i < kPerFrame; ++i) {
      auto bye = controlDatagram(NetHost::DISCONNECT);
      raw32(*bye, id = id * 1664525u + 1013904223u);
      stranger.send(*bye, f.address());
    }
  });
  EXPECT_TRUE(f.inGame(1));
  EXPECT_LT(f.logGrowth(), 16384u);
}

// Six-byte junk that fills the socket's buffer between two network steps used to take the player's
// datagrams with it, until the server dropped the player as silent.
TEST(ServerUnderFlood, TinyJunkLeavesThePlayerIn) {
  Flooded f;
  ASSERT_TRUE(f.ok);
  Sender stranger(52);
  Packet junk(8);
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  junk.doBytes(bytes, 6);
  f.flood(kFloodSeconds, [&] {
    for (int i = 0; i < kPerFrame; ++i) stranger.send(junk, f.address());
  });
  EXPECT_TRUE(f.inGame(1));
}

// A player chatting as fast as the server takes calls once made every machine show all of it.
TEST(ServerUnderFlood, AChattingPlayerIsHeardAboutOnceASecond) {
  Hosted h;
  Client& ann = h.join("Ann");
  Client& bob = h.join("Bob");
  ASSERT_TRUE(h.runUntil([&] { return h.inGame(2); }, 10.0));
  h.run(0.5);
  h.between = [&ann] {
    OnRole on(ann);
    // Twelve a frame: sixty a network step, just under the calls a step takes from a client.
    for (int i = 0; i < 12; ++i) rootOf(ann)->findPlayerInfo(ann.hostUID)->sendChatMessage("spam");
  };
  constexpr double kSeconds = 10.0;
  h.run(kSeconds);
  h.between = nullptr;
  h.run(0.5);
  const size_t heard = occurrences(h.engine.readFile("VQ4Yorn.log"), "Chat message: spam");
  EXPECT_GE(heard, static_cast<size_t>(kSeconds * PlayerInfo::CHAT_RATE)) << "it is still heard";
  EXPECT_LE(heard, static_cast<size_t>(PlayerInfo::CHAT_BURST + kSeconds * PlayerInfo::CHAT_RATE + 1));
  EXPECT_TRUE(hasLine(bob, "Ann: spam"));
}

// CONNECTs from forged addresses (each sent from a socket of its own, gone before any answer can be
// read) once took the pending places of a LAN host: 64 addresses, one CONNECT each, held all of
// them, and a player was told "Server is busy" for as long as the flood went on. Now they hold no
// place, and the player joins with its first round.
TEST(ServerOnTheLan, ForgedConnectsHoldNoPlaceAndAPlayerJoinsAtOnce) {
  struct Case {
    const char* what;
    uint32_t addresses;
    bool whileJoining;  // again every frame while the player joins
  };
  const Case cases[] = {
      {"64 addresses, one CONNECT each", 64, false},
      {"64 addresses, every frame", 64, true},
      {"200 addresses, every frame", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hosted h(NetRole::GAME_LAN);
    auto connect = connectDatagram("Squat");
    auto forge = [&] {
      for (uint32_t a = 0; a < c.addresses; ++a) Sender(300 + a).send(*connect, h.address());
    };
    forge();
    h.run(0.5);
    EXPECT_TRUE(h.server->getNodes().empty()) << "no place is held";
    if (c.whileJoining) h.between = forge;
    Client& ann = h.join("Ann");
    EXPECT_TRUE(h.runUntil([&] { return h.inGame(1); }, 0.9)) << "before its second CONNECT";
    for (const std::string& line : ann.getMessages()) EXPECT_EQ(line.find("busy"), std::string::npos) << line;
    EXPECT_EQ(rootOf(*h.server)->findPlayerInfo(ann.hostUID)->name, "Ann");
    h.between = nullptr;
    h.run(1.0);
    EXPECT_EQ(h.server->getNodes().size(), 1u) << "the forged sources never joined";
  }
}
