#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "support/TestEngine.h"
#include "tools/masterserver/MasterServer.h"

using Protocol = MasterServerProtocol;
using plat::math::Vec3;

namespace {

const uint32_t kLoopback = 0x0100007F;

NetAddress player(int n) {
  return NetAddress(0x0100000A + (static_cast<uint32_t>(n) << 24), 20000 + n);  // 10.0.0.n
}

// A point on the equator, that many km east of a fixed one.
Vec3 equator(double km) {
  double angle = km / MasterServer::EARTH_RADIUS_KM;
  return {static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle)), 0.0f};
}

// Where a player who never chose a country is.
const Vec3 kUnset{0.0f, 0.0f, -1.0f};

Protocol::Heartbeat at(Protocol::Heartbeat h, const Vec3& location) {
  h.location = location;
  return h;
}

Protocol::Heartbeat waiting(double km = 0.0, int range = 1, int maxPlayers = 2) {
  Protocol::Heartbeat h;
  h.gameName = "VQ4Yorn";
  h.gameVersion = 3.2;
  h.location = equator(km);
  h.searchRange = range;
  h.maxPlayers = maxPlayers;
  return h;
}

Protocol::Heartbeat hosting(int playerCount, int maxPlayers) {
  Protocol::Heartbeat h = waiting(0.0, 1, maxPlayers);
  h.hostingInGame = true;
  h.playerCount = playerCount;
  return h;
}

Protocol::Heartbeat withKeyword(Protocol::Heartbeat h, const char* keyword) {
  h.keywordMatch = true;
  h.keyword = keyword;
  return h;
}

struct Sent {
  NetAddress to;
  Protocol::Reply reply;
};

class MasterServerTest : public testing::Test {
 protected:
  void start() {
    server = std::make_unique<MasterServer>(options, [this](Packet& datagram, const NetAddress& to) {
      auto copy = Packet::forReading(datagram.getBuffer(), datagram.getLength());
      Sent s{to, {}};
      EXPECT_TRUE(Protocol::readReply(*copy, &s.reply));
      sent.push_back(s);
    });
  }

  void heartbeat(const NetAddress& from, Protocol::Heartbeat h, double now,
                 const NetAddress& arrivedAt = NetAddress()) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    deliver(p, from, now, arrivedAt);
  }

  void unregister(const NetAddress& from, double now) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeUnregister(p);
    deliver(p, from, now);
  }

  void deliver(const Packet& p, const NetAddress& from, double now,
               const NetAddress& arrivedAt = NetAddress()) {
    auto received = Packet::forReading(p.getBuffer(), p.getLength());
    received->sourceAddress = from;
    server->handle(*received, arrivedAt, now);
  }

  std::vector<Sent> take() { return std::exchange(sent, {}); }

  // As the program hands them on: with the address each datagram was sent to.
  void heartbeatAt(const NetAddress& from, Protocol::Heartbeat h, double now) {
    heartbeat(from, h, now, masterAt);
  }

  void probe(const NetAddress& from, double now) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeProbe(p);
    deliver(p, from, now, masterAt);
  }

  // A running game is asked to show itself: a match with the master server, which it hosts.
  static bool isProofRequest(const Sent& s, const NetAddress& at) {
    return s.reply.type == Protocol::TYPE_MATCH && s.reply.match.youHost && s.reply.match.peer == at;
  }

  const NetAddress masterAt{0xC80000C0u, 23005};  // 192.0.0.200

  // The two matches of a pairing, the host's first.
  void expectMatch(const NetAddress& host, const NetAddress& joiner) {
    std::vector<Sent> got = take();
    ASSERT_EQ(got.size(), 2u);
    if (!(got[0].to == host)) std::swap(got[0], got[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].reply.type, Protocol::TYPE_MATCH);
      EXPECT_EQ(got[i].reply.match.youHost, i == 0);
    }
    EXPECT_EQ(got[0].to.toString(), host.toString());
    EXPECT_EQ(got[0].reply.match.peer.toString(), joiner.toString());
    EXPECT_EQ(got[1].to.toString(), joiner.toString());
    EXPECT_EQ(got[1].reply.match.peer.toString(), host.toString());
  }

  TestEngine engine;
  MasterServer::Options options;
  std::unique_ptr<MasterServer> server;
  std::vector<Sent> sent;
};

TEST_F(MasterServerTest, RegistersByHeartbeatAndAnswersOnlyWhenAsked) {
  start();
  Protocol::Heartbeat h = waiting();
  h.replyRequested = true;
  heartbeat(player(1), h, 0.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to.toString(), player(1).toString());
  EXPECT_EQ(got[0].reply.type, Protocol::TYPE_REGISTERED);
  EXPECT_EQ(got[0].reply.interval, options.interval);

  heartbeat(player(1), waiting(), 20.0);
  EXPECT_TRUE(take().empty());
  ASSERT_EQ(server->getEntries().size(), 1u);
  EXPECT_EQ(server->find(player(1))->lastSeen, 20.0);
  EXPECT_EQ(server->find(player(1))->firstSeen, 0.0);
}

TEST_F(MasterServerTest, TwoWaitingPlayersMeetAndTheOneAllowingMorePlayersHosts) {
  const struct {
    int maxFirst, maxSecond;
    bool firstHosts;
  } cases[] = {{4, 2, true}, {2, 4, false}, {3, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxFirst << " and " << c.maxSecond);
    start();
    heartbeat(player(1), waiting(0.0, 1, c.maxFirst), 0.0);
    EXPECT_TRUE(take().empty());
    Protocol::Heartbeat second = waiting(800.0, 1, c.maxSecond);
    heartbeat(player(2), second, 1.0);
    if (c.firstHosts)
      expectMatch(player(1), player(2));
    else
      expectMatch(player(2), player(1));
    EXPECT_TRUE(server->getEntries().empty());
  }
  // Each learns where the other is.
  start();
  heartbeat(player(1), waiting(0.0), 0.0);
  heartbeat(player(2), waiting(800.0), 1.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 2u);
  for (const Sent& s : got) {
    Vec3 expected = s.to == player(1) ? equator(800.0) : equator(0.0);
    EXPECT_NEAR(s.reply.match.peerLocation.x, expected.x, 1e-3);
    EXPECT_NEAR(s.reply.match.peerLocation.y, expected.y, 1e-3);
  }
}

TEST_F(MasterServerTest, AWaitingPlayerJoinsARunningGameWhileItHasRoom) {
  start();
  heartbeat(player(9), waiting(), 0.0);      // waits
  heartbeat(player(1), hosting(1, 3), 1.0);  // a game with two places takes it at once
  expectMatch(player(1), player(9));
  heartbeat(player(2), waiting(), 2.0);  // joins the running game rather than wait
  expectMatch(player(1), player(2));
  heartbeat(player(3), waiting(), 3.0);  // both places are held for the joiners
  EXPECT_TRUE(take().empty());
  ASSERT_NE(server->find(player(3)), nullptr);

  // A joiner that never came frees its place after the grace; the game's next heartbeat fills it.
  heartbeat(player(1), hosting(2, 3), 2.0 + MasterServer::JOIN_GRACE + 1.0);
  expectMatch(player(1), player(3));
  heartbeat(player(4), waiting(), 20.0);
  EXPECT_TRUE(take().empty());
  heartbeat(player(1), hosting(3, 3), 40.0);  // full
  EXPECT_TRUE(take().empty());
}

TEST_F(MasterServerTest, OnlyPlayersOfOneGameVersionKeywordAndRangeMeet) {
  auto with = [](Protocol::Heartbeat h, const std::function<void(Protocol::Heartbeat&)>& change) {
    change(h);
    return h;
  };
  const struct {
    const char* what;
    Protocol::Heartbeat a, b;
    bool meet;
  } cases[] = {
      {"another game", waiting(), with(waiting(), [](Protocol::Heartbeat& h) { h.gameName = "Other"; }),
       false},
      {"another version", waiting(), with(waiting(), [](Protocol::Heartbeat& h) { h.gameVersion = 3.1; }),
       false},
      {"a keyword and none", withKeyword(waiting(), "x"), waiting(), false},
      {"one keyword in two cases, far apart", withKeyword(waiting(0.0, 0), "Frogs"),
       withKeyword(waiting(15000.0, 0), "fROGS"), true},
      {"two keywords", withKeyword(waiting(), "Frogs"), withKeyword(waiting(), "Toads"), false},
      {"1000 km, both short", waiting(0.0, 0), waiting(1000.0, 0), true},
      {"3000 km, short and medium", waiting(0.0, 0), waiting(3000.0, 1), false},
      {"3000 km, both medium", waiting(0.0, 1), waiting(3000.0, 1), true},
      {"12000 km, long and medium", waiting(0.0, 2), waiting(12000.0, 1), false},
      {"12000 km, both long", waiting(0.0, 2), waiting(12000.0, 2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    heartbeat(player(1), c.a, 0.0);
    heartbeat(player(2), c.b, 1.0);
    EXPECT_EQ(take().size(), c.meet ? 2u : 0u);
    EXPECT_EQ(server->getEntries().size(), c.meet ? 0u : 2u);
  }
}

// The unset location once counted as the South Pole, so that such a player met almost nobody.
TEST_F(MasterServerTest, APlayerWithoutALocationMeetsPlayersAtAnyRangeAfterThoseNearer) {
  const struct {
    const char* what;
    Protocol::Heartbeat a, b;
  } meet[] = {
      {"unset and on the equator, the default range", at(waiting(), kUnset), waiting(3000.0)},
      {"on the equator and unset, both short", waiting(9000.0, 0), at(waiting(0.0, 0), kUnset)},
      {"both unset, both short", at(waiting(0.0, 0), kUnset), at(waiting(0.0, 0), kUnset)},
  };
  for (const auto& c : meet) {
    SCOPED_TRACE(c.what);
    start();
    heartbeat(player(1), c.a, 0.0);
    heartbeat(player(2), c.b, 1.0);
    EXPECT_EQ(take().size(), 2u);
  }
  // Two running games with room, one without a location: a joiner whose place is known joins the
  // one near it, one beyond its range joins the other.
  start();
  Protocol::Heartbeat somewhere = hosting(1, 4), near = at(hosting(1, 4), equator(1000.0));
  somewhere.location = kUnset;
  somewhere.searchRange = near.searchRange = 0;
  heartbeat(player(1), somewhere, 0.0);
  heartbeat(player(2), near, 1.0);
  EXPECT_TRUE(take().empty());
  heartbeat(player(3), waiting(0.0, 0), 2.0);
  expectMatch(player(2), player(3));
  heartbeat(player(4), waiting(9000.0, 0), 3.0);
  expectMatch(player(1), player(4));
  EXPECT_NE(std::string(MasterServer::usage()).find("(0, 0, -1)"), std::string::npos) << "its --help says so";
}

TEST_F(MasterServerTest, SilentPlayersAreForgottenAndUnregisteredOnesAtOnce) {
  start();
  heartbeat(player(1), waiting(0.0, 1, 2), 0.0);
  heartbeat(player(1), waiting(0.0, 1, 2), 60.0);
  heartbeat(player(2), withKeyword(waiting(), "x"), 61.0);
  server->forgetSilent(60.0 + options.expiry);
  EXPECT_NE(server->find(player(1)), nullptr);
  server->forgetSilent(60.0 + options.expiry + 0.5);
  EXPECT_EQ(server->find(player(1)), nullptr);
  EXPECT_NE(server->find(player(2)), nullptr);
  unregister(player(2), 152.0);
  EXPECT_TRUE(server->getEntries().empty());

  // Nobody left to meet.
  heartbeat(player(3), waiting(), 153.0);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(server->getEntries().size(), 1u);
}

TEST_F(MasterServerTest, RefusesWithAnErrorWhenFullOrTheGameIsTooOld) {
  options.maxPlayersListed = 1;
  options.minVersion = 3.2;
  start();
  heartbeat(player(1), waiting(), 0.0);
  heartbeat(player(2), waiting(), 1.0);
  Protocol::Heartbeat old = waiting();
  old.gameVersion = 3.1;
  heartbeat(player(3), old, 2.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].to.toString(), player(2).toString());
  EXPECT_EQ(got[0].reply.type, Protocol::TYPE_ERROR);
  EXPECT_EQ(got[0].reply.reason, "The master server is full. Please try again later.");
  EXPECT_EQ(got[1].to.toString(), player(3).toString());
  EXPECT_EQ(got[1].reply.reason, "Please update the game: this server needs version 3.20 or later.");
  EXPECT_EQ(server->getEntries().size(), 1u);
}

TEST_F(MasterServerTest, WhatNoGameSendsIsIgnored) {
  start();
  auto implausible = [](const std::function<void(Protocol::Heartbeat&)>& change) {
    Protocol::Heartbeat h = waiting();
    h.replyRequested = true;
    change(h);
    return h;
  };
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.maxPlayers = 5; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.maxPlayers = 1; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.searchRange = 3; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.playerCount = 3; }), 0.0);
  heartbeat(NetAddress(), implausible([](Protocol::Heartbeat&) {}), 0.0);  // from nowhere
  Packet probe(8);
  Protocol::writeProbe(probe);
  deliver(probe, player(1), 0.0);
  Packet junk(8);
  uint8_t bytes[3] = {0x01, 0x02, 0x03};
  junk.doBytes(bytes, 3);
  deliver(junk, player(1), 0.0);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(server->getEntries().empty());
}

TEST_F(MasterServerTest, ReadsItsCommandLine) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    int port;
    double interval, expiry;
  } cases[] = {
      {{}, true, 23005, 30.0, 90.0},
      {{"--port", "0", "--bind", "127.0.0.1"}, true, 0, 30.0, 90.0},
      {{"--interval", "60"}, true, 23005, 60.0, 180.0},
      {{"--interval", "2", "--expire", "5"}, true, 23005, 2.0, 5.0},
      {{"--interval", "10", "--expire", "5"}, false, 0, 0, 0},
      {{"--interval", "0"}, false, 0, 0, 0},
      {{"--interval", "nan"}, false, 0, 0, 0},
      {{"--port", "65536"}, false, 0, 0, 0},
      {{"--port", "12x"}, false, 0, 0, 0},
      {{"--bind", "localhost"}, false, 0, 0, 0},
      {{"--capacity", "0"}, false, 0, 0, 0},
      {{"--port"}, false, 0, 0, 0},
      {{"--frobnicate", "1"}, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    MasterServer::Options o;
    std::string error;
    bool help = true;
    ASSERT_EQ(MasterServer::parseOptions(c.args, &o, &error, &help), c.ok) << error;
    EXPECT_FALSE(help);
    if (!c.ok) {
      EXPECT_NE(error, "");
      continue;
    }
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.interval, c.interval);
    EXPECT_EQ(o.expiry, c.expiry);
  }
  MasterServer::Options o;
  std::string error;
  bool help = false;
  EXPECT_TRUE(MasterServer::parseOptions({"--help"}, &o, &error, &help));
  EXPECT_TRUE(help);
}

// Loopback delivery is quick but not instant: poll until the condition holds (a bound, not a timing).
bool pollUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    usleep(1000);
  }
  return false;
}

TEST_F(MasterServerTest, OverItsSocketItRegistersMatchesAndForgetsTheSilent) {
  NetConnection master(NetAddress(kLoopback, 0));
  MasterServer server(options, [&](Packet& p, const NetAddress& to) { master.sendRaw(p, to); });
  NetConnection host(NetAddress(kLoopback, 0)), joiner(NetAddress(kLoopback, 0)),
      late(NetAddress(kLoopback, 0));
  double now = 1000.0;
  auto send = [&](NetConnection& from, Protocol::Heartbeat h) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    from.sendRaw(p, master.bindAddress);
  };
  // Polls the master server at the time given until the player has its next reply.
  auto nextReply = [&](NetConnection& at) {
    Protocol::Reply reply;
    EXPECT_TRUE(pollUntil([&] {
      server.poll(master, now);
      Packet* p = at.receive();
      if (p == nullptr) return false;
      EXPECT_TRUE(p->sourceAddress == master.bindAddress);
      EXPECT_TRUE(Protocol::readReply(*p, &reply));
      at.releasePacket(p);
      return true;
    }));
    return reply;
  };
  Protocol::Heartbeat ask = waiting(0.0, 1, 4);
  ask.replyRequested = true;

  send(host, ask);
  EXPECT_EQ(nextReply(host).type, Protocol::TYPE_REGISTERED);
  now += options.interval;
  send(host, waiting(0.0, 1, 4));  // the heartbeat that keeps it
  ASSERT_TRUE(pollUntil([&] {
    server.poll(master, now);
    return server.find(host.bindAddress)->lastSeen == now;
  }));

  send(joiner, ask);
  EXPECT_EQ(nextReply(joiner).type, Protocol::TYPE_REGISTERED);
  Protocol::Reply toJoiner = nextReply(joiner);
  Protocol::Reply toHost = nextReply(host);
  ASSERT_EQ(toJoiner.type, Protocol::TYPE_MATCH);
  ASSERT_EQ(toHost.type, Protocol::TYPE_MATCH);
  EXPECT_FALSE(toJoiner.match.youHost);
  EXPECT_EQ(toJoiner.match.peer.toString(), host.bindAddress.toString());
  EXPECT_TRUE(toHost.match.youHost);
  EXPECT_EQ(toHost.match.peer.toString(), joiner.bindAddress.toString());

  // The host runs its game, then falls silent past the expiry.
  send(host, hosting(1, 4));
  ASSERT_TRUE(pollUntil([&] {
    server.poll(master, now);
    return server.find(host.bindAddress) != nullptr;
  }));
  now += options.expiry + 1.0;
  server.poll(master, now);
  EXPECT_TRUE(server.getEntries().empty());
  // Two replies in a row: a match would have come between them.
  send(late, ask);
  EXPECT_EQ(nextReply(late).type, Protocol::TYPE_REGISTERED);
  send(late, ask);
  EXPECT_EQ(nextReply(late).type, Protocol::TYPE_REGISTERED);
}

TEST_F(MasterServerTest, OneAddressHoldsAtMostItsShareOfTheList) {
  start();
  // Heartbeats from 4,200 ports of one address (friends waiting each for a keyword of their own).
  const uint32_t one = 0x0700000A;  // 10.0.0.7
  for (int port = 0; port < 4200; ++port)
    heartbeat(NetAddress(one, 30000 + port), withKeyword(waiting(), std::to_string(port).c_str()), 0.0);
  EXPECT_EQ(server->getEntries().size(), static_cast<size_t>(options.maxPlayersPerAddress));
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 4192u);
  EXPECT_EQ(got[0].to.toString(), "10.0.0.7:30008");
  EXPECT_EQ(got[0].reply.reason,
            "Too many players are registered from your address. Please try again later.");
  // Everyone else still gets in, and a player that goes makes room at that address.
  Protocol::Heartbeat ask = waiting();
  ask.replyRequested = true;
  heartbeat(player(1), ask, 1.0);
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].reply.type, Protocol::TYPE_REGISTERED);
  unregister(NetAddress(one, 30003), 2.0);
  heartbeat(NetAddress(one, 39999), withKeyword(waiting(), "late"), 2.0);
  EXPECT_TRUE(take().empty());
  EXPECT_NE(server->find(NetAddress(one, 39999)), nullptr);
}

// Heartbeats that claim a running game with room once took every player who came: a game is
// listed only once the probe it sends when it is told to meet the master server comes back.
TEST_F(MasterServerTest, ARunningGameTakesJoinersOnlyOnceItHasShownThatItIsThere) {
  start();
  const NetAddress fake = player(1), honest = player(2), otherPort(player(2).getIP(), 40000);
  probe(fake, 0.0);  // unasked: it shows nothing
  for (double t = 0.0; t < 30.0; t += 0.25) heartbeatAt(fake, hosting(1, 4), t);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 30u) << "asked again at most once a second, however often it claims its game";
  for (const Sent& s : got) {
    EXPECT_EQ(s.to.toString(), fake.toString());
    EXPECT_TRUE(isProofRequest(s, masterAt));
    EXPECT_EQ(s.reply.match.peerLocation.z, -1.0f);
  }
  heartbeatAt(player(9), waiting(), 30.0);
  heartbeatAt(fake, hosting(1, 4), 31.0);
  got = take();
  ASSERT_EQ(got.size(), 1u) << "nobody is sent to the fake game";
  EXPECT_TRUE(isProofRequest(got[0], masterAt));

  heartbeatAt(honest, hosting(1, 4), 32.0);
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(isProofRequest(got[0], masterAt));
  EXPECT_EQ(got[0].to.toString(), honest.toString());
  probe(otherPort, 32.1);  // another port of its address shows nothing
  EXPECT_TRUE(take().empty());
  probe(honest, 32.2);
  expectMatch(honest, player(9));
  heartbeatAt(player(10), waiting(), 33.0);
  expectMatch(honest, player(10));

  // Forgotten after its silence, it shows itself again when it comes back.
  server->forgetSilent(33.0 + options.expiry + 1.0);
  heartbeatAt(player(11), waiting(), 200.0);
  heartbeatAt(honest, hosting(1, 4), 200.0);
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(isProofRequest(got[0], masterAt));
  probe(honest, 200.5);
  expectMatch(honest, player(11));
}

TEST_F(MasterServerTest, ARunningGameIsToldToProbeWhereItsHeartbeatCameOrTheAddressSet) {
  const struct {
    const char* publicAddress;
    NetAddress arrivedAt;
    std::string probeTo;  // empty: it is taken at its word
  } cases[] = {
      {"", NetAddress(0xC80000C0u, 23005), "192.0.0.200:23005"},
      {"203.0.113.9", NetAddress(0xC80000C0u, 23005), "203.0.113.9:23005"},
      {"203.0.113.9", NetAddress(), "203.0.113.9:23005"},
      {"", NetAddress(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.publicAddress << "', " << c.arrivedAt.toString());
    options.publicAddress = c.publicAddress;
    start();
    heartbeat(player(9), waiting(), 0.0);
    heartbeat(player(1), hosting(1, 4), 1.0, c.arrivedAt);
    std::vector<Sent> got = take();
    if (c.probeTo.empty()) {
      EXPECT_EQ(got.size(), 2u) << "matched at once";
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].reply.match.youHost);
    EXPECT_EQ(got[0].reply.match.peer.toString(), c.probeTo);
  }
}

TEST_F(MasterServerTest, ReadsItsShareAndAddressOptions) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    int perAddress;
    std::string address;
    bool scan;
  } cases[] = {
      {{}, true, 8, "", false},
      {{"--per-address", "1", "--address", "203.0.113.9"}, true, 1, "203.0.113.9", false},
      {{"--scan", "--capacity", "100000"}, true, 8, "", true},
      {{"--per-address", "0"}, false, 0, "", false},
      {{"--address", "0.0.0.0"}, false, 0, "", false},
      {{"--address", "224.0.0.1"}, false, 0, "", false},
      {{"--address", "example.org"}, false, 0, "", false},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    MasterServer::Options o;
    std::string error;
    bool help = false;
    ASSERT_EQ(MasterServer::parseOptions(c.args, &o, &error, &help), c.ok) << error;
    if (!c.ok) continue;
    EXPECT_EQ(o.maxPlayersPerAddress, c.perAddress);
    EXPECT_EQ(o.publicAddress, c.address);
    EXPECT_EQ(o.scan, c.scan);
  }
}

// A location that names no direction once counted as the nearest place to everyone, within every
// range; it is taken to be anywhere, as one never chosen.
TEST_F(MasterServerTest, ALocationThatNamesNoDirectionIsTakenToBeAnywhere) {
  for (const Vec3& nowhere : {Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.1f, 0.2f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << nowhere.x << ", " << nowhere.y);
    start();
    Protocol::Heartbeat somewhere = at(hosting(1, 4), nowhere), near = at(hosting(1, 4), equator(1000.0));
    somewhere.searchRange = near.searchRange = 0;
    heartbeat(player(1), somewhere, 0.0);
    heartbeat(player(2), near, 1.0);
    EXPECT_TRUE(take().empty());
    heartbeat(player(3), waiting(0.0, 0), 2.0);
    expectMatch(player(2), player(3));
    heartbeat(player(4), waiting(9000.0, 0), 3.0);
    expectMatch(player(1), player(4));
  }
}

}  // namespace
