#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "engine/screen/Context.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "platform/Fs.h"
#include "platform/Net.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/NetWire.h"
#include "support/Session.h"
#include "support/WorldlessHost.h"

namespace {

constexpr int kF2 = 60, kX = 45;

// Down in this frame, and whether it was in the one before.
void setKey(int code, bool now, bool before = false) {
  kiv->pKivInput->keyTable[code] = now ? 0x80 : 0;
  kiv->pKivInput->previousKeyTable[code] = before ? 0x80 : 0;
}

// The brightest channel of the pixels in rows [top, bottom) and columns [left, right).
int brightest(const Picture& p, int left, int right, int top, int bottom) {
  int most = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) {
      const uint32_t c = p.at(x, y);
      most = std::max({most, static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                       static_cast<int>(c & 0xFF)});
    }
  return most;
}

}  // namespace

TEST(Client, ItsLinesTellTheConnectionFromFirstToLast) {
  Session s(1);
  Client& ann = s.addClient();
  const std::string server = ann.serverAddress.toString();
  EXPECT_NE(kiv->pConsole->getHistory().back().find("Client::start      C  |   Connecting to " + server),
            std::string::npos)
      << kiv->pConsole->getHistory().back();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.2);
  ASSERT_GE(ann.getMessages().size(), 2u);
  EXPECT_EQ(ann.getMessages()[0], "Connected to " + server + ".");
  s.removeServer();
  s.run(0.2);
  EXPECT_EQ(ann.getMessages().back(), "Disconnected from " + server);
  EXPECT_EQ(ann.quitReason, 2);
  EXPECT_EQ(ann.getQuitReasonText(), "Disconnected from server.");
  std::string log = s.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("> Client::start      C  |   Connecting to " + server), std::string::npos);
  EXPECT_NE(log.find("Connected to " + server + "."), std::string::npos);
  EXPECT_LE(ann.getMessages().size(), static_cast<size_t>(Client::MESSAGE_LINES));
}

TEST(Client, ItAsksOncePerSecondUntilAcceptedAndAPlaybackNeverAsks) {
  Session s(2, {1.0, 0.0, 0.0, 0.0});
  Client& ann = s.addClient();
  s.run(3.5);
  EXPECT_EQ(datagramsSent(*ann.connection), 4) << "at 0, 1, 2 and 3 seconds";
  s.link->setFaults({});
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 3.0));
  int64_t connected = datagramsSent(*ann.connection);
  s.run(2.0);
  EXPECT_EQ(datagramsSent(*ann.connection) - connected, 40) << "one step message per 0.05 s, no CONNECT";

  Client playback(NetRole::GAME_PLAYBACK, NetSettings{});
  currentNetRole = nullptr;
  playback.setConnection(loopbackConnection(), true);
  playback.start(s.link->addWay());
  for (int i = 0; i < 150; ++i) {
    s.frame();
    playback.tick(s.now(), Session::FRAME);
  }
  EXPECT_EQ(datagramsSent(*playback.connection), 0);
  EXPECT_EQ(playback.getNodeCount(), 1) << "a playback counts as connected";
}

// A LAN search sends each round to the addresses it is given, asked afresh every round; a server
// that it reaches on several of them (a machine on several of this one's networks) answers each, and
// is joined once.
TEST(Client, ALanSearchReachingItsServerOnSeveralAddressesJoinsItOnce) {
  Session s(2, {1.0, 0.0, 0.0, 0.0}, 4, false, NetRole::GAME_LAN);
  Client& ann = s.addClient();
  int asked = 0;
  ann.searchRounds = [&] {
    ++asked;
    return SearchRound{{ann.serverAddress, ann.serverAddress}, {}};
  };
  s.run(2.5);
  EXPECT_EQ(asked, 3) << "at 0, 1 and 2 seconds";
  EXPECT_EQ(datagramsSent(*ann.connection), 9);
  s.link->setFaults({});
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 3.0));
  const int joinedAfter = asked;
  s.run(2.0);
  EXPECT_EQ(asked, joinedAfter) << "a joined client searches no more";
  EXPECT_EQ(s.server->getNodes().size(), 1u);
  const std::string log = s.engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(occurrences(log, "Accepting connection..."), 1u) << log;
  EXPECT_EQ(occurrences(log, "CLIENT: Connection acccepted by"), 1u) << log;
  EXPECT_EQ(std::count(ann.getMessages().begin(), ann.getMessages().end(),
                       "Connected to " + ann.serverAddress.toString() + "."),
            1);
}

namespace {

// A machine of the LAN that answers a search from the searched port, and notes what reaches it.
struct SilentHost {
  explicit SilentHost(const NetAddress& at) {
    int error = 0;
    socket = plat::net::UdpSocket::open(&error);
    socket->setNonBlocking(true);
    socket->bind(at.endpoint());
    address = at;
  }
  void send(const Packet& p, const NetAddress& to) {
    socket->sendTo(p.getBuffer(), p.getLength(), to.endpoint());
  }
  // The datagrams that have come so far that open with the id given: sequenced ones (a client's
  // first datagram) or DISCONNECTs.
  int seen(uint32_t given, bool goodbyes) {
    uint8_t b[2048];
    plat::net::Endpoint from;
    int size = 0, error = 0;
    while (socket->receiveFrom(b, sizeof b, &from, &size, &error) == plat::net::UdpSocket::Received::Datagram)
      came.emplace_back(b, b + size);
    int count = 0;
    for (const std::vector<uint8_t>& d : came) {
      auto p = Packet::forReading(d.data(), static_cast<int>(d.size()));
      Raw32 first, type, id;
      rpcwire::wire(*p, first);
      rpcwire::wire(*p, type);
      rpcwire::wire(*p, id);
      if (goodbyes)
        count += !p->hasFailed() && first.value == NetHost::CONTROL_ID && type.value == NetHost::DISCONNECT &&
                 id.value == given;
      else
        count += first.value == given;
    }
    return count;
  }
  // The id that the last ACCEPT to come gave; 0 before one came.
  uint32_t givenByAccept() {
    seen(0, false);
    uint32_t id = 0;
    for (const std::vector<uint8_t>& d : came) {
      auto p = Packet::forReading(d.data(), static_cast<int>(d.size()));
      Raw32 first, type, own, given;
      rpcwire::wire(*p, first);
      rpcwire::wire(*p, type);
      std::string game;
      double version = 0;
      p->doCString(game, 32);
      p->doDoubleAsFloat(version);
      rpcwire::wire(*p, own);
      rpcwire::wire(*p, given);
      if (!p->hasFailed() && first.value == NetHost::CONTROL_ID && type.value == NetHost::ACCEPT)
        id = given.value;
    }
    return id;
  }
  // The sequenced datagrams that have come (probes), whatever their id.
  int probes() {
    seen(0, false);
    return static_cast<int>(std::count_if(came.begin(), came.end(), [](const std::vector<uint8_t>& d) {
      return d.size() >= 4 && !(d[0] == 0xFB && d[1] == 0xFC && d[2] == 0xFD && d[3] == 0xFE);
    }));
  }
  // The sequence of the first sequenced datagram that opens with the id given; -1 before one came.
  int32_t firstSequence(uint32_t given) {
    seen(given, false);
    for (const std::vector<uint8_t>& d : came) {
      auto p = Packet::forReading(d.data(), static_cast<int>(d.size()));
      Raw32 first;
      rpcwire::wire(*p, first);
      p->doHeader();
      if (first.value == given && !p->hasFailed()) return p->sequence;
    }
    return -1;
  }
  std::unique_ptr<plat::net::UdpSocket> socket;
  NetAddress address;
  std::vector<std::vector<uint8_t>> came;
};

// A LAN server and a searching client on a fake clock; `beforeTicks` runs first in each frame.
struct LanSearch {
  FakeClock clock;
  TestEngine engine;
  bool loaded = (loadGameData(), kiv->timer.period = Session::FRAME, true);
  Server server{NetRole::GAME_LAN, 4, NetSettings{}};
  Client ann{NetRole::GAME_LAN, Session::playerNamed("Ann")};
  std::function<void()> beforeTicks = [] {};

  LanSearch() {
    server.setConnection(loopbackConnection(), true);
    currentNetRole = &server;  // as it was when it was made, before the client
    server.start();
    {
      OnRole on(server);
      holdGame(rootOf(server));
    }
    currentNetRole = nullptr;
    ann.setConnection(loopbackConnection(), true);
  }
  NetAddress real() const { return server.connection->bindAddress; }
  // 127.0.0.5 and on, on the searched port.
  NetAddress onSearchedPort(uint32_t n) const {
    return NetAddress(0x0500007Fu + (n << 24), real().getPort());
  }
  void frame() {
    clock.advance(Session::FRAME);
    kiv->timer.wait();
    beforeTicks();
    server.tick(kiv->getTime(), Session::FRAME);
    ann.tick(kiv->getTime(), Session::FRAME);
  }
  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }
  const Node* nodeAt(const NetAddress& a) const {
    for (const auto& n : ann.getNodes())
      if (n->address == a) return n.get();
    return nullptr;
  }
  // Ann plays on the real server under her name.
  void expectPlaysOnTheRealServer() {
    EXPECT_EQ(ann.quitReason, 0);
    ASSERT_EQ(ann.getNodes().size(), 1u);
    EXPECT_EQ(ann.getNodes()[0]->address, real());
    ASSERT_NE(rootOf(server)->findPlayerInfo(ann.hostUID), nullptr);
    EXPECT_EQ(rootOf(server)->findPlayerInfo(ann.hostUID)->name, "Ann");
    EXPECT_EQ(server.getNodeCount(), 1);
  }
};

}  // namespace

// Machines that answer a search before any server can, from addresses of their own on the searched
// port (forged sources, say), once held a joining game for good: the first answer was joined. Then
// the first host whose datagram came back was, and a forger's "reply", with the server id of its
// own answer, came first. The search sends each host that answers its first datagram, its
// sequences starting at a random value, and joins the one whose datagram acknowledges it, within a
// round trip and a step of its answer; the others hear DISCONNECT with the id they gave, and their
// answers cost no log line.
TEST(Client, ALanSearchJoinsTheHostThatAcknowledgesItsFirstDatagramNotTheFirstToAnswer) {
  LanSearch t;
  std::vector<std::unique_ptr<SilentHost>> strangers;
  for (uint32_t i = 0; i < 8; ++i) strangers.push_back(std::make_unique<SilentHost>(t.onSearchedPort(i)));
  auto given = [](size_t i) { return 0x5670u + static_cast<uint32_t>(i); };
  auto serverId = [](size_t i) { return 0x5111E470u + static_cast<uint32_t>(i); };
  // Before the server can answer, and a hundred a second from then on, each answer followed by a
  // sequenced datagram with its server id, acknowledging what a probe's first datagram would be
  // without its random start, and a guess within the starts.
  t.beforeTicks = [&] {
    for (size_t i = 0; i < strangers.size(); ++i) {
      const NetAddress to = t.ann.connection->bindAddress;
      strangers[i]->send(*acceptDatagram(serverId(i), given(i)), to);
      strangers[i]->send(*sequencedDatagram(serverId(i), 1, 1, {}), to);
      strangers[i]->send(*sequencedDatagram(serverId(i), 1, NetHost::PROBE_START_LOW + 1, {9}), to);
    }
  };
  t.ann.startSearch(t.real(), {});
  ASSERT_TRUE(t.runUntil([&] { return t.nodeAt(t.real()) != nullptr; }, 2.0));
  const double answered = kiv->getTime();
  EXPECT_EQ(t.ann.probedCount(), 9u) << "eight strangers and the server, each once";
  EXPECT_EQ(t.ann.getNodeCount(), 0);
  for (size_t i = 0; i < strangers.size(); ++i) EXPECT_EQ(strangers[i]->seen(given(i), false), 1) << i;
  ASSERT_TRUE(t.runUntil([&] { return t.ann.getNodeCount() == 1; }, 1.0));
  EXPECT_LE(kiv->getTime() - answered, 2 * t.ann.stepPeriod + 2 * Session::FRAME)
      << "a step of the server's and one of the client's, and a frame for each way";
  EXPECT_EQ(t.ann.getNodes().size(), 1u);
  ASSERT_TRUE(t.runUntil([&] { return t.ann.worldStarted(); }, 1.0));
  for (size_t i = 0; i < strangers.size(); ++i)
    EXPECT_EQ(strangers[i]->seen(given(i), true), 1) << "stranger " << i << " hears DISCONNECT";
  for (int i = 0; i < 300; ++i) t.frame();
  t.expectPlaysOnTheRealServer();
  for (size_t i = 0; i < strangers.size(); ++i) EXPECT_EQ(strangers[i]->seen(given(i), false), 1) << i;
  const std::string log = t.engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(occurrences(log, "CLIENT: Connection acccepted by"), 1u) << log;
  for (const auto& s : strangers) EXPECT_EQ(occurrences(log, s->address.toString()), 0u) << log;
}

// A machine that answers first, and answers the first datagram too, but never sends a world held a
// joining game for good. A search joins a host whose datagram brings its world before one that
// acknowledges the probe with nothing; it joins such a host only when no other did better in the
// host's time to answer, leaves it when no world has come in its seconds and joins the next; the
// host it left is never joined again.
TEST(Client, ALanSearchPrefersAHostThatSendsItsWorldAndLeavesOneThatSendsNoneForTheNext) {
  {
    SCOPED_TRACE("both answer in one round");
    LanSearch t;
    WorldlessHost worldless(t.onSearchedPort(0));
    t.beforeTicks = [&] { worldless.frame(); };
    t.ann.startSearch(t.real(), [&] { return SearchRound{{worldless.connection->bindAddress}, {}}; });
    ASSERT_TRUE(t.runUntil([&] { return t.ann.getNodeCount() == 1; }, 2.0));
    EXPECT_EQ(t.ann.getNodes().size(), 1u);
    ASSERT_TRUE(t.runUntil([&] { return t.ann.worldStarted(); }, 0.5));
    for (int i = 0; i < 10; ++i) t.frame();
    EXPECT_EQ(worldless.getNodeCount(), 0) << "it heard DISCONNECT";
    t.expectPlaysOnTheRealServer();
    EXPECT_EQ(occurrences(t.engine.readFile("VQ4Yorn.log"),
                          "Connection acccepted by " + worldless.connection->bindAddress.toString()),
              0u);
  }
  LanSearch t;
  WorldlessHost worldless(t.onSearchedPort(0));
  t.beforeTicks = [&] { worldless.frame(); };
  // The real server is reached only from the third round on.
  t.ann.startSearch(worldless.connection->bindAddress, [&] {
    return kiv->getTime() > 2.0 ? SearchRound{{t.real()}, {}} : SearchRound{};
  });
  ASSERT_TRUE(t.runUntil([&] { return t.ann.probedCount() == 1; }, 1.0));
  const double probed = kiv->getTime();
  ASSERT_TRUE(t.runUntil([&] { return t.ann.getNodeCount() == 1; }, 2.0));
  EXPECT_GE(kiv->getTime() - probed, Client::REPLY_WAIT)
      << "it had nothing to show: the others had their time";
  EXPECT_EQ(t.ann.getNodes()[0]->address, worldless.connection->bindAddress);
  EXPECT_TRUE(t.ann.isJoining());
  const double joined = kiv->getTime();
  ASSERT_TRUE(t.runUntil([&] { return t.ann.worldStarted(); }, Client::WORLD_WAIT + 2.0));
  EXPECT_GT(kiv->getTime() - joined, Client::WORLD_WAIT) << "the worldless host had its seconds";
  EXPECT_FALSE(t.ann.isJoining());
  EXPECT_EQ(worldless.getNodeCount(), 0) << "it heard DISCONNECT";
  for (int i = 0; i < 300; ++i) t.frame();
  t.expectPlaysOnTheRealServer();
  const std::string log = t.engine.readFile("VQ4Yorn.log");
  const std::string at = worldless.connection->bindAddress.toString();
  EXPECT_EQ(occurrences(log, "CLIENT: Connection acccepted by " + at), 1u) << log;
  EXPECT_EQ(occurrences(log, "No world from " + at), 1u) << log;
  EXPECT_EQ(std::count(t.ann.getMessages().begin(), t.ann.getMessages().end(), "Connected to " + at + "."), 0)
      << "the corner starts afresh with the next host";
}

// A probed host proves that it is where it says by a datagram that acknowledges the probe, whose
// sequences start at a random value, from the address and with the server id of its answer. A
// "reply" short of any of these makes the search take no host; the last row has them all.
TEST(Client, OnlyADatagramThatAcknowledgesTheProbeFromItsHostIsTakenAsTheHostsReply) {
  constexpr int64_t kFromOne = 1000000000;  // an ack of 1: the probe's sequence without its random start
  struct Case {
    const char* what;
    bool fromElsewhere;
    bool rightId;
    int64_t ackAfterProbe;  // the ack less the probe's sequence
    bool taken;
  };
  const Case cases[] = {
      {"the right id, acknowledging 1", false, true, kFromOne, false},
      {"the right id, acknowledging one past the probe", false, true, 1, false},
      {"the right id, acknowledging two before the probe", false, true, -2, false},
      {"a wrong id, acknowledging the probe", false, false, 0, false},
      {"the right id, acknowledging the probe, from another address", true, true, 0, false},
      {"the right id, acknowledging the probe, from the host", false, true, 0, true},
  };
  constexpr uint32_t kServerId = 0x5E4E4E01u, kGiven = 0x61E41u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanSearch t;
    SilentHost host(t.onSearchedPort(0)), elsewhere(t.onSearchedPort(1));
    t.ann.startSearch(t.onSearchedPort(50), {});  // where nobody serves
    t.frame();
    host.send(*acceptDatagram(kServerId, kGiven), t.ann.connection->bindAddress);
    ASSERT_TRUE(t.runUntil([&] { return host.firstSequence(kGiven) > 0; }, 1.0));
    const int32_t probe = host.firstSequence(kGiven);
    EXPECT_GE(probe, NetHost::PROBE_START_LOW) << "the probe's sequences start high";
    const int64_t ack = c.ackAfterProbe == kFromOne ? 1 : probe + c.ackAfterProbe;
    const uint32_t id = c.rightId ? kServerId : kServerId ^ 0x100u;
    // Each with a fragment that has bytes, as a world does: a datagram taken is joined at once.
    (c.fromElsewhere ? elsewhere : host)
        .send(*sequencedDatagram(id, 1, static_cast<uint32_t>(ack), {9}), t.ann.connection->bindAddress);
    bool joined = false;
    for (int i = 0; i < 10; ++i) {
      t.frame();
      joined = joined || t.ann.getNodeCount() > 0;
    }
    EXPECT_EQ(joined, c.taken);
    if (c.taken) {
      EXPECT_EQ(t.ann.getNodes().at(0)->address, host.address);
      continue;
    }
    ASSERT_TRUE(t.runUntil([&] { return t.ann.probedCount() == 0; }, Client::REPLY_WAIT + 0.5));
    EXPECT_EQ(t.ann.getNodeCount(), 0) << "nothing was joined when its time was up";
    EXPECT_EQ(host.seen(kGiven, true), 1) << "the probed host heard DISCONNECT";
  }
}

// Two real servers answer a search in one round: the search joins one, and the other, probed and
// left, never makes a player for it, so its players see nobody join and leave.
TEST(Client, AServerThatASearchProbesAndLeavesShowsItsPlayersNoJoinAndNoLeave) {
  LanSearch t;
  Server second{NetRole::GAME_LAN, 4, NetSettings{}};
  second.setConnection(new NetConnection(t.onSearchedPort(1)), true);
  currentNetRole = &second;
  second.start();
  {
    OnRole on(second);
    holdGame(rootOf(second));
  }
  currentNetRole = nullptr;
  int playersSeen[2] = {0, 0};
  t.beforeTicks = [&] {
    second.tick(kiv->getTime(), Session::FRAME);
    playersSeen[0] = std::max(playersSeen[0], rootOf(t.server)->countPlayers());
    playersSeen[1] = std::max(playersSeen[1], rootOf(second)->countPlayers());
  };
  t.ann.startSearch(t.real(), [&] { return SearchRound{{second.connection->bindAddress}, {}}; });
  ASSERT_TRUE(t.runUntil([&] { return t.ann.worldStarted(); }, 2.0));
  for (int i = 0; i < 100; ++i) t.frame();
  ASSERT_EQ(t.ann.getNodes().size(), 1u);
  const bool onFirst = t.ann.getNodes()[0]->address == t.real();
  Server& joined = onFirst ? t.server : second;
  Server& left = onFirst ? second : t.server;
  ASSERT_NE(rootOf(joined)->findPlayerInfo(t.ann.hostUID), nullptr);
  EXPECT_EQ(playersSeen[onFirst ? 1 : 0], 0) << "no player came and went";
  EXPECT_EQ(left.getNodes().size(), 0u) << "it heard DISCONNECT";
  EXPECT_EQ(joined.getNodeCount(), 1);
}

// A stranger on the switch once answered every round of a search with 16 forged ACCEPTs from
// addresses of the LAN before any server could: they took every probe of the round, the real
// server was never probed and the search served on its own. The search gathers a round's answers
// and probes them in random order, first those that answered an earlier round and were not probed,
// and never again one whose probe stayed silent: against 32 forged answers a round, with new ids
// each round or the same ones, the real server is probed by the third round and joined.
TEST(Client, ALanSearchJoinsTheRealServerWithinThreeRoundsOfThirtyTwoForgedAnswersEach) {
  for (bool sameIds : {false, true}) {
    SCOPED_TRACE(sameIds ? "the same ids every round" : "new ids every round");
    LanSearch t;
    std::vector<std::unique_ptr<SilentHost>> strangers;
    for (uint32_t i = 0; i < 32; ++i) strangers.push_back(std::make_unique<SilentHost>(t.onSearchedPort(i)));
    uint32_t rounds = 0;
    double roundAt = -1.0;
    auto id = [&](uint32_t i, uint32_t base) { return base + (sameIds ? 0u : rounds * 64u) + i; };
    // At the start of the frame after each round's CONNECTs went, before the server's step.
    t.beforeTicks = [&] {
      if (t.ann.nextConnectTime == roundAt) return;
      roundAt = t.ann.nextConnectTime;
      ++rounds;
      for (uint32_t i = 0; i < strangers.size(); ++i)
        strangers[i]->send(*acceptDatagram(id(i, 0x51000000u), id(i, 0x56000000u)),
                           t.ann.connection->bindAddress);
    };
    const double start = kiv->getTime();
    t.ann.startSearch(t.real(), {});
    ASSERT_TRUE(t.runUntil([&] { return t.ann.worldStarted(); }, 5.0)) << rounds << " rounds";
    EXPECT_LE(rounds, 3u);
    EXPECT_LT(kiv->getTime() - start, 2.0 + Client::GATHER + 0.5) << "within the third round";
    for (int i = 0; i < 100; ++i) t.frame();
    t.expectPlaysOnTheRealServer();
    int probes = 0;
    for (auto& s : strangers) {
      if (sameIds) {
        EXPECT_LE(s->probes(), 1) << s->address.toString() << ": never again once silent";
      }
      probes += s->probes();
    }
    EXPECT_LE(probes, static_cast<int>(rounds) * Client::PROBES_PER_ROUND);
  }
}

// Only a machine on a network that the search's CONNECTs reach can have heard them, and only one
// on the searched port is a server of the LAN game; an answer whose probe stayed silent is never
// probed again. Its address answering with another server id is another answer: a forger at a real
// server's address cannot make the search give up that server.
TEST(Client, ALanSearchProbesOnlyAnswersFromItsNetworksAndPortAndASilentOneOnce) {
  LanSearch t;
  const int port = t.real().getPort();
  struct Case {
    const char* what;
    NetAddress at;  // port 0: one of its own
    bool newIdEachRound;
    int probes;  // in three rounds
  };
  const Case cases[] = {
      {"off the searched network, on the searched port", NetAddress(0x0501007Fu, port), false,
       0},  // 127.0.1.5
      {"on the searched network, on another port", NetAddress(0x0600007Fu, 0), false, 0},
      {"on the network and the port, silent", NetAddress(0x0700007Fu, port), false, 1},
      {"on the network and the port, silent, another id each round", NetAddress(0x0800007Fu, port), true, 3},
  };
  std::vector<std::unique_ptr<SilentHost>> hosts;
  for (const Case& c : cases) hosts.push_back(std::make_unique<SilentHost>(c.at));
  int32_t rounds = 0;
  double roundAt = -1.0;
  t.beforeTicks = [&] {
    if (t.ann.nextConnectTime != roundAt) {
      roundAt = t.ann.nextConnectTime;
      ++rounds;
    }
    for (size_t i = 0; i < hosts.size(); ++i) {
      const uint32_t n =
          static_cast<uint32_t>(i) * 16 + (cases[i].newIdEachRound ? static_cast<uint32_t>(rounds) : 0);
      hosts[i]->send(*acceptDatagram(0x5E000000u + n, 0x61000000u + n), t.ann.connection->bindAddress);
    }
  };
  const plat::net::Subnet searched{0x0000007Fu, 0x00FFFFFFu};  // 127.0.0.0/24
  const double start = kiv->getTime();
  t.ann.startSearch(t.onSearchedPort(50), [&] {
    return SearchRound{{}, {searched}};
  });  // where nobody serves
  ASSERT_TRUE(t.runUntil([&] { return kiv->getTime() > start + 2.9; }, 3.0));
  for (size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(hosts[i]->probes(), cases[i].probes) << cases[i].what;
  EXPECT_EQ(t.ann.getNodeCount(), 0);
}

// A search goes on past its session's time-out while answers come from machines that it has not
// yet found wanting (probed, and silent or refused): a real host among them is still to be probed.
// Forged answers from a network's addresses run out; fresh ones without end hold it no longer than
// its longest time.
TEST(Client, ALanSearchGoesOnWhileAnswersOfUntriedMachinesComeAndNoLongerThanItsLongestTime) {
  {
    SCOPED_TRACE("40 addresses of the network, the same answer every round");
    LanSearch t;
    std::vector<std::unique_ptr<SilentHost>> strangers;
    for (uint32_t i = 0; i < 40; ++i) strangers.push_back(std::make_unique<SilentHost>(t.onSearchedPort(i)));
    t.beforeTicks = [&] {
      for (uint32_t i = 0; i < strangers.size(); ++i)
        strangers[i]->send(*acceptDatagram(0x51000000u + i, 0x56000000u + i), t.ann.connection->bindAddress);
    };
    const double start = kiv->getTime();
    t.ann.startSearch(t.onSearchedPort(50), {});
    ASSERT_TRUE(t.runUntil([&] { return kiv->getTime() >= start + 2.0; }, 3.0));
    EXPECT_TRUE(t.ann.searchGoesOn()) << "16 probes a round: some are still to be tried";
    ASSERT_TRUE(t.runUntil([&] { return !t.ann.searchGoesOn(); }, 3.0));
    EXPECT_GT(kiv->getTime() - start, 2.0 + Client::GATHER + Client::REPLY_WAIT - 0.1)
        << "the third round's probes had their time";
    int probes = 0;
    for (auto& s : strangers) {
      EXPECT_EQ(s->probes(), 1) << s->address.toString();
      probes += s->probes();
    }
    EXPECT_EQ(probes, 40);
  }
  SCOPED_TRACE("fresh addresses every round");
  LanSearch t;
  uint32_t fresh = 0;
  double roundAt = -1.0;
  t.beforeTicks = [&] {
    if (t.ann.nextConnectTime == roundAt) return;
    roundAt = t.ann.nextConnectTime;
    for (int i = 0; i < 20; ++i, ++fresh)
      t.ann.onAnswer({NetAddress(0x0000000Au + (fresh << 8), 0), {}, 0x1000u + fresh, 0x2000u + fresh});
  };
  t.ann.startSearch(t.onSearchedPort(50), {});
  t.frame();
  const double start = kiv->getTime();
  ASSERT_TRUE(t.runUntil([&] { return !t.ann.searchGoesOn(); }, Client::LONGEST_SEARCH + 1.0));
  EXPECT_GE(kiv->getTime() - start, Client::LONGEST_SEARCH - 0.1);
}

// A search's probe holds no place at a server: a player may take the last one before the search
// sends again. The search then hears "Server is full." from the server it joined.
TEST(Client, ASearchWhoseServerFilledAsItJoinedHearsThatTheServerIsFull) {
  LanSearch t;
  t.server.maxNodeCount = 1;
  SilentHost bob(t.onSearchedPort(1));
  bob.send(*connectDatagram("Bob"), t.real());
  ASSERT_TRUE(runFramesUntil([&] { return bob.givenByAccept() != 0; }, 1.0,
                             [&] {
                               t.clock.advance(Session::FRAME);
                               kiv->timer.wait();
                               t.server.tick(kiv->getTime(), Session::FRAME);
                             }));
  // Bob's first datagram comes to the server right after the search's probe, before the search
  // can send again.
  bool bobSent = false;
  t.beforeTicks = [&] {
    if (bobSent || t.ann.probedCount() == 0) return;
    bob.send(*sequencedDatagram(bob.givenByAccept(), 1, 0, {}), t.real());
    bobSent = true;
  };
  t.ann.startSearch(t.real(), {});
  auto told = [&] {
    const auto& lines = t.ann.getMessages();
    return std::find(lines.begin(), lines.end(), "Server is full.") != lines.end();
  };
  ASSERT_TRUE(t.runUntil(told, 3.0)) << t.engine.readFile("VQ4Yorn.log");
  EXPECT_TRUE(bobSent);
  for (int i = 0; i < 20; ++i) t.frame();
  EXPECT_TRUE(t.ann.getNodes().empty()) << "the server said goodbye";
  EXPECT_EQ(t.server.getNodeCount(), 1);
  EXPECT_EQ(rootOf(t.server)->countPlayers(), 1) << "Bob's alone";
  EXPECT_EQ(rootOf(t.server)->findPlayerInfo(t.ann.hostUID), nullptr);
}

// Forged answers by the hundred, from sources that nothing can be sent to (port 0 here, which the
// system refuses; on a LAN, addresses nobody holds, whose datagrams wait to be resolved and fill
// the socket's buffer): a round sends a bounded number of first datagrams, and the failures cost
// a log line now and then.
TEST(Client, ForgedAnswersCostABoundedNumberOfDatagramsARoundAndALogLineNowAndThen) {
  LanSearch t;
  t.ann.startSearch(t.onSearchedPort(50), {});  // where nobody serves
  t.frame();                                    // a round of CONNECTs
  const int64_t sent = datagramsSent(*t.ann.connection);
  for (uint32_t i = 0; i < 500; ++i)
    t.ann.onAnswer({NetAddress(0x0500007Fu + ((i % 4) << 24), 0), {}, 0x1000u + i, 0x2000u + i});
  EXPECT_EQ(t.ann.probedCount(), 0u) << "the round's answers are gathered first";
  ASSERT_TRUE(t.runUntil([&] { return t.ann.probedCount() > 0; }, Client::GATHER + 0.1));
  EXPECT_EQ(t.ann.probedCount(), static_cast<size_t>(Client::PROBES_PER_ROUND));
  EXPECT_EQ(datagramsSent(*t.ann.connection) - sent, Client::PROBES_PER_ROUND);
  for (int i = 0; i < 150; ++i) t.frame();
  EXPECT_EQ(t.ann.probedCount(), 0u) << "none answered in its time";
  EXPECT_EQ(occurrences(t.engine.readFile("VQ4Yorn.log"), "WARNING: sendto() failed with error EINVAL."), 1u);
}

TEST(Client, ItRecordsIntoTheDataFolder) {
  Session s(3);
  s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  const std::string path = s.engine.folder() + "/" + Client::RECORDING_NAME;
  std::string recording = readWhole(path);
  ASSERT_GT(recording.size(), 52u);
  EXPECT_EQ(recording.substr(0, 8), std::string("VQ4Yorn\0", 8));
  EXPECT_FALSE(plat::fs::exists(path + ".tmp"));
}

TEST(Client, InDebugModeF2HidesItsWorld) {
  TestEngine engine{kWindowedConfig};
  Context scene;
  auto white = loadTexture("white.tga", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
  Client client(NetRole::GAME_LOCAL, NetSettings{});
  currentNetRole = nullptr;
  constexpr uint32_t kGreen = 0xFF00FF00, kBlack = 0xFF000000;
  addSprite(client, white->getSkin(0), 0, 0, kGreen);
  const struct {
    bool debug, f2, drawn;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "debug " << c.debug << ", F2 " << c.f2);
    kiv->bNotDebug = !c.debug;
    setKey(kF2, c.f2, c.f2);
    client.tick(0.0, 0.0);
    Picture p = drawWith(scene, kBlack, [&client] { client.render(); });
    EXPECT_PIXEL(p, column(0), row(0), c.drawn ? kGreen : kBlack);
  }
}

TEST(Client, CtrlXEndsTheSessionOnTheFrameXGoesDown) {
  FakeClock clock;
  TestEngine engine;
  Client client(NetRole::GAME_LOCAL, NetSettings{});
  currentNetRole = nullptr;
  const struct {
    int ctrl;  // 0: none held
    bool xNow, xBefore;
    int32_t reason;
  } cases[] = {
      {29, true, false, 5}, {157, true, false, 5}, {0, true, false, 0},
      {29, true, true, 0},  {29, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Ctrl " << c.ctrl << ", X " << c.xNow << " after " << c.xBefore);
    for (int code : {29, 157}) setKey(code, code == c.ctrl, code == c.ctrl);
    setKey(kX, c.xNow, c.xBefore);
    client.quitReason = 0;
    client.tick(0.0, 0.0);
    EXPECT_EQ(client.quitReason, c.reason);
  }
  setKey(kX, true, false);
  setKey(29, true, true);
  client.tick(0.0, 0.0);
  EXPECT_EQ(client.getQuitReasonText(), "Emergency exit requested.");
}

// The lines stand in the bottom-right corner of the screen in the small font: the newest at the
// bottom in full white, the three before it dimmed above it, anything older gone; four seconds
// after the last line they have faded out.
TEST(Client, ItsLinesStandInTheBottomRightCornerAndFadeAfterTheirHold) {
  FakeClock clock;
  TestEngine engine{kWindowedConfig};
  loadGameData();
  Context scene;
  Client client(NetRole::GAME_LOCAL, NetSettings{});
  currentNetRole = nullptr;
  const auto* font = static_cast<FontQuad*>(kiv->pResourceManager->find("fontSmall", true));
  const int h = font->lineHeight;
  ASSERT_GT(h, 4);
  kiv->timer.lastTime = 10.0;
  const std::vector<std::string> texts = {"Pushed out first", "Second line", "Third line", "Fourth line",
                                          "Server is full."};
  for (const std::string& text : texts) client.onFailure(text);
  auto at = [&](double time) {
    kiv->timer.lastTime = time;
    client.tick(time, 0.0);
    return drawWith(scene, 0xFF000000, [&client] { client.render(); });
  };
  // Line k from the bottom: its rows, less one at either edge, and from its text's left end on.
  auto line = [&](const Picture& p, int k, int left) {
    return brightest(p, left, 800, 600 - (k + 1) * h + 1, 600 - k * h - 1);
  };
  auto leftOf = [&](int k) { return 800 - font->measure(texts[texts.size() - 1 - k], false).width; };

  Picture full = at(12.9);
  EXPECT_GT(line(full, 0, leftOf(0) - 1), 230) << "the newest in white";
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(line(full, k, leftOf(k) - 1), 100) << "an older line";
    EXPECT_LT(line(full, k, 0), 140) << "dimmed to half";
  }
  EXPECT_EQ(brightest(full, 0, 800, 0, 600 - 4 * h - 1), 0) << "no fifth line above";
  for (int k = 0; k <= 3; ++k)
    EXPECT_EQ(brightest(full, 0, leftOf(k) - 2, 600 - (k + 1) * h + 1, 600 - k * h - 1), 0)
        << "line " << k << " ends at the right edge";

  const int half = line(at(13.5), 0, 0);
  EXPECT_GT(half, 100) << "half way through the last second";
  EXPECT_LT(half, 160);
  EXPECT_EQ(brightest(at(14.0), 0, 800, 0, 600), 0) << "faded out";
  client.addMessage("Back");
  EXPECT_GT(line(at(14.0), 0, 0), 230) << "a new line brings them back";
}

namespace {

// What answers a joining game on the LAN: any machine may. This one accepts like a server, then
// sends a real server's world with an enemy that no honest server sends: a bugle spawned without
// its construct call (so without its navigator), put into the enemy layer.
struct HostileHost : NetHost {
  HostileHost() : NetHost(GAME_LAN, true, NetSettings{}) { setConnection(loopbackConnection(), true); }
  void onConnect(Node* node) override { joined = node; }
  Node* joined = nullptr;
};

void writeCall(Packet& p, const char* name, std::initializer_list<uint32_t> ids) {
  uint8_t call = 3;
  p.doBits(call, 2);
  auto classId =
      static_cast<uint32_t>(RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name))->id);
  p.doUInt(classId);
  for (uint32_t id : ids) {
    uint32_t v = id;
    p.doUInt(v);
  }
}

}  // namespace

TEST(Client, AHostileHostsWorldCannotCrashAJoiningClient) {
  FakeClock clock;
  TestEngine engine;
  loadGameData();
  kiv->timer.period = Session::FRAME;
  Packet world(NetRole::MESSAGE_CAPACITY);
  {
    Server honest(NetRole::GAME_LOCAL, 4, NetSettings{});
    honest.start();
    {
      OnRole on(honest);
      holdGame(rootOf(honest));  // no story over the world: it ticks
    }
    honest.resetOutgoing();
    ASSERT_TRUE(honest.writeSnapshot(world));
    const auto layer =
        static_cast<uint32_t>(controllerOf(honest)->getLayer(GameController::ENEMY_LAYER)->UID);
    constexpr uint32_t kBugle = 60000;
    uint8_t spawnNamed = 1;
    world.doBits(spawnNamed, 2);
    auto bugle = static_cast<uint32_t>(
        RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("Bugle"))->id);
    world.doUInt(bugle);
    uint32_t id = kBugle;
    world.doUInt(id);
    writeCall(world, "RPC_KivBase_add", {layer, kBugle});
  }
  HostileHost host;
  Client ann(NetRole::GAME_LAN, Session::playerNamed("Ann"));
  ann.setConnection(loopbackConnection(), true);
  ann.start(host.connection->bindAddress);
  auto frame = [&] {
    clock.advance(Session::FRAME);
    kiv->timer.wait();
    host.service();
    if (host.joined != nullptr) {
      host.sendMessage(world, host.joined);
      host.joined = nullptr;
    }
    ann.tick(kiv->getTime(), Session::FRAME);
  };
  ASSERT_TRUE(runFramesUntil([&] { return ann.lookupObject(60000) != nullptr; }, 5.0, frame));
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(ann.quitReason, 0);
  auto* enemy = dynamic_cast<Enemy*>(ann.lookupObject(60000));
  ASSERT_NE(enemy, nullptr);
  EXPECT_NE(enemy->pOwner, nullptr) << "it stands in the enemy layer, ticked every frame";
  EXPECT_NE(enemy->getNavigator(), nullptr);
}
