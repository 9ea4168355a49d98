#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/net/Node.h"
#include "engine/screen/Context.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/frontend/ContextHUD.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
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
  old.gameVersion = "3.1";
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
  old.gameVersion = "3.1";
  Client& oldOne = s.addClient(old);
  s.run(1.5);
  EXPECT_TRUE(hasLine(oldOne, "You need at least version 3.20 of the game (you have 3.10)."));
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

TEST(Server, AWorldThatOutgrowsTheMessageBeforeTheFirstDatagramEndsTheNodeBeforeItJoins) {
  Session s(6);
  Client& ann = s.addClient();
  // The CONNECT is taken while the world still fits; it grows before the client's first datagram.
  ASSERT_TRUE(s.runUntil([&] { return !s.server->getNodes().empty(); }, 5.0));
  crowd(s, 12000);
  s.run(1.0);
  EXPECT_TRUE(s.server->getNodes().empty());
  EXPECT_EQ(rootOf(*s.server)->countPlayers(), 0) << "no player was made";
  EXPECT_TRUE(hasLine(ann, Server::BUSY_TEXT));
  EXPECT_EQ(ann.quitReason, 2) << "the server said DISCONNECT";
  EXPECT_NE(s.engine.readFile("VQ4Yorn.log")
                .find("Server::onConnect(): Initial client state does not fit a message"),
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
