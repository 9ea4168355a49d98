#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "support/FakeClock.h"
#include "support/LossyLink.h"
#include "support/NetWire.h"
#include "support/Poll.h"
#include "support/Session.h"
#include "support/TestEngine.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const Packet& p) {
  return Bytes(p.getBuffer(), p.getBuffer() + p.getLength());
}

int64_t datagramsReceived(const NetConnection& c) {
  const auto& history = c.getStatsHistory();
  return int64_t{c.totalStats.packetsIn} + (history.empty() ? 0 : history.back()->packetsIn);
}

// A host that notes what it is told.
struct Host : NetHost {
  Host(bool server, int32_t type = GAME_LOCAL, const NetSettings& s = Session::playerNamed("Ann"))
      : NetHost(type, server, s) {
    setConnection(loopbackConnection(), true);
  }
  // Once every datagram the test's peers sent it has reached its socket: a network step.
  void serviceArrived() {
    pollArrived();
    service();
  }
  // The same without the step: the datagrams wait for it.
  void pollArrived() {
    EXPECT_TRUE(pollUntil([this] {
      pollSocket();
      return datagramsReceived(*connection) >= sentHere;
    })) << datagramsReceived(*connection)
        << " of " << sentHere << " datagrams came";
  }
  int64_t sentHere = 0;  // datagrams the test's peers sent to it
  void onConnect(Node* n) override { events.push_back("connect " + n->name); }
  void onJoin(Node* n) override { joined.push_back(n->name); }
  void onDisconnect(Node* n) override { events.push_back("disconnect " + n->name); }
  void onReceive(Packet& m) override { received.push_back(bytesOf(m)); }
  void onFailure(const std::string& text) override { failures.push_back(text); }
  NetAddress address() const { return connection->bindAddress; }
  Node* only() const { return nodes.size() == 1 ? nodes[0].get() : nullptr; }
  std::vector<std::string> events;
  std::vector<std::string> joined;  // the nodes that play here, by name
  std::vector<Bytes> received;
  std::vector<std::string> failures;
};

// 127.0.0.1 plus `n`: the loopback address of a machine of its own.
uint32_t machine(uint32_t n) {
  return 0x0100007Fu + (n << 24);
}

// A peer that speaks the wire byte by byte.
struct Peer {
  explicit Peer(uint32_t ip = machine(0), uint16_t port = 0) {
    int error = 0;
    socket = plat::net::UdpSocket::open(&error);
    socket->setNonBlocking(true);
    socket->bind({ip, port});
    plat::net::Endpoint e;
    socket->localEndpoint(&e);
    address = NetAddress::fromEndpoint(e);
  }
  void send(const std::unique_ptr<Packet>& p, Host& to) {
    sendTo(p, to.address());
    ++to.sentHere;
  }
  void sendTo(const std::unique_ptr<Packet>& p, const NetAddress& to) {
    ASSERT_EQ(socket->sendTo(p->getBuffer(), p->getLength(), to.endpoint()), 0);
  }
  // The datagrams that have come, waiting (in real time, only until they are there) for `count`.
  std::vector<Bytes> take(size_t count) {
    std::vector<Bytes> got;
    pollUntil([&] {
      for (;;) {
        uint8_t buffer[65536];
        plat::net::Endpoint from;
        int size = 0, error = 0;
        if (socket->receiveFrom(buffer, sizeof buffer, &from, &size, &error) !=
            plat::net::UdpSocket::Received::Datagram)
          break;
        got.emplace_back(buffer, buffer + size);
        lastSender = NetAddress::fromEndpoint(from);
      }
      return got.size() >= count;
    });
    return got;
  }
  std::unique_ptr<plat::net::UdpSocket> socket;
  NetAddress address;
  NetAddress lastSender;  // of the last datagram taken
};

using Datagram = std::unique_ptr<Packet>;

Datagram control(uint32_t type) {
  return controlDatagram(type);
}

Datagram refuseDatagram(const std::string& reason) {
  Datagram p = controlDatagram(NetHost::REFUSE, 2048);
  std::string r = reason;
  p->doCString(r, -1);
  return p;
}

struct Reply {
  uint32_t type = 99;
  std::string text;
  uint32_t serverId = 0, givenId = 0;
};

Reply readControl(const Bytes& b) {
  auto p = Packet::forReading(b.data(), static_cast<int>(b.size()));
  Raw32 magic, type;
  rpcwire::wire(*p, magic);
  rpcwire::wire(*p, type);
  Reply r;
  if (magic.value != NetHost::CONTROL_ID) return r;
  r.type = type.value;
  if (r.type == NetHost::REFUSE) p->doCString(r.text, -1);
  if (r.type == NetHost::ACCEPT) {
    p->doCString(r.text, 32);
    double version;
    p->doDoubleAsFloat(version);
    Raw32 a, g;
    rpcwire::wire(*p, a);
    rpcwire::wire(*p, g);
    r.serverId = a.value;
    r.givenId = g.value;
  }
  return r;
}

Datagram sequenced(uint32_t from, int32_t sequence, uint32_t ack, const Bytes& fragment, bool more = false,
                   uint32_t request = 0, bool corrupt = false) {
  return sequencedDatagram(from, sequence, ack, fragment, more, request, corrupt);
}

// A server host with one peer that has sent CONNECT and read its ACCEPT: the peer has no node
// until its first datagram brings the id that the ACCEPT gave.
struct Joined {
  FakeClock fake;
  TestEngine engine;
  Host server{true};
  Peer peer;
  uint32_t id = 0;
  int32_t sequence = 0;

  explicit Joined(int maxNodes = 4) {
    server.maxNodeCount = maxNodes;
    peer.send(connectDatagram(), server);
    serviceAll();
    Reply accept = readControl(peer.take(1).at(0));
    EXPECT_EQ(accept.type, NetHost::ACCEPT);
    EXPECT_EQ(accept.serverId, server.serverIdFor(peer.address));
    id = accept.givenId;
  }
  void serviceAll() { server.serviceArrived(); }
  void say(const Bytes& fragment, bool more = false) {
    peer.send(sequenced(id, ++sequence, 0, fragment, more), server);
  }
  void pass(double seconds) {
    fake.advance(seconds);
    kiv->timer.wait();
  }
};

}  // namespace

TEST(NetHostWire, AnEmptyMessageIsOneDatagramOfTwelveBytes) {
  Joined j;
  j.say({});
  j.serviceAll();
  ASSERT_EQ(j.server.received, std::vector<Bytes>{{}}) << "the peer's own empty message";
  Packet empty(0);
  j.server.sendMessage(empty, j.server.only());
  // The server's id towards the peer, sequence 1, flag byte (data), ack 1, length 0, CRC 0.
  const uint32_t own = j.server.serverIdFor(j.peer.address);
  EXPECT_EQ(j.peer.take(1).at(0),
            (Bytes{static_cast<uint8_t>(own), static_cast<uint8_t>(own >> 8), static_cast<uint8_t>(own >> 16),
                   static_cast<uint8_t>(own >> 24), 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(NetHostWire, TheFirstFragmentAsksForTheFirstGapAndFragmentsAreNearlyEqual) {
  Joined j;
  for (int s = 1; s <= 6; ++s) {
    if (s == 5) {
      ++j.sequence;
      continue;
    }
    j.say({static_cast<uint8_t>(s)});
  }
  j.serviceAll();
  ASSERT_EQ(j.server.only()->sequenceIn, 4);
  Packet message(1024);
  Bytes content(1024, 0x5A);
  message.doBytes(content.data(), 1024);
  j.server.sendMessage(message, j.server.only());
  std::vector<Bytes> sent = j.peer.take(3);
  ASSERT_EQ(sent.size(), 3u);
  // id, sequence 1, flag byte (more, resend request, data), ack 4, request 5, length 342 (0xD6 0x02).
  EXPECT_EQ(Bytes(sent[0].begin() + 4, sent[0].begin() + 11),
            (Bytes{0x01, 0x05, 0x04, 0x05, 0xD6, 0x02, sent[0][10]}));
  size_t header[3] = {14, 13, 13};
  int payload[3] = {342, 342, 340};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sent[static_cast<size_t>(i)].size(), header[i] + static_cast<size_t>(payload[i])) << i;
  EXPECT_EQ(sent[1][5], 0x03) << "more fragments, data, no request";
  EXPECT_EQ(sent[2][5], 0x02) << "the last fragment has no more-fragments bit and no request";
}

TEST(NetHostReceive, FragmentsMakeTheirMessageInOrderWhateverTheirArrival) {
  Joined j;
  j.say({1});  // activates the node: a message of one byte
  j.serviceAll();
  uint32_t id = j.id;
  // A message in two fragments, the second sent first.
  j.peer.send(sequenced(id, 3, 0, {3, 3}), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.received.size(), 1u);
  EXPECT_EQ(j.server.only()->inQarrived.size(), 1u);
  EXPECT_EQ(j.server.connection->getStats()->outOfOrder, 0) << "the first held datagram is at the tail";
  j.peer.send(sequenced(id, 2, 0, {2}, true), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.connection->getStats()->outOfOrder, 1) << "2 went before 3";
  ASSERT_EQ(j.server.received.size(), 2u);
  EXPECT_EQ(j.server.received[1], (Bytes{2, 3, 3}));
  EXPECT_EQ(j.server.only()->sequenceIn, 3);
  j.peer.send(sequenced(id, 5, 0, {5}), j.server);
  j.peer.send(sequenced(id, 4, 0, {4}, true), j.server);
  j.peer.send(sequenced(id, 5, 0, {5}), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.received.back(), (Bytes{4, 5}));
  EXPECT_EQ(j.server.connection->getStats()->outOfOrder, 2) << "4 went before 5";
}

TEST(NetHostReceive, AnOldDuplicateGoesBeforeItsAckIsRead) {
  Joined j;
  j.say({});
  j.serviceAll();
  Packet empty(0);
  for (int i = 0; i < 3; ++i) j.server.sendMessage(empty, j.server.only());
  j.peer.send(sequenced(j.id, 2, 1, {}), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.only()->ackFromPeer, 1);
  j.peer.send(sequenced(j.id, 2, 3, {}), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.only()->ackFromPeer, 1);
  EXPECT_EQ(j.server.only()->outQunacked.size(), 2u);
}

TEST(NetHostReceive, AResendRequestIsAnsweredOnlyWhenTheDatagramIsOlderThanThePing) {
  Joined j;
  j.say({});
  j.serviceAll();
  Packet empty(0);
  j.server.sendMessage(empty, j.server.only());
  j.peer.take(1);
  j.peer.send(sequenced(j.id, ++j.sequence, 0, {}, false, 1), j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.connection->getStats()->resendRequests, 1);
  EXPECT_EQ(j.server.connection->getStats()->resends, 0);
  j.pass(0.3);  // past 1.1 x the first ping of 0.25 s
  j.peer.send(sequenced(j.id, ++j.sequence, 0, {}, false, 1), j.server);
  j.serviceAll();
  std::vector<Bytes> again = j.peer.take(1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0][4], 0x01) << "sequence 1, sent again unchanged";
  EXPECT_EQ(j.server.connection->getStats()->resends, 1);
}

TEST(NetHostReceive, ACorruptFragmentIsReportedAndLeftToBeAskedForAgain) {
  Joined j;
  j.peer.send(sequenced(j.id, 1, 0, {7, 7}, false, 0, true), j.server);
  j.serviceAll();
  EXPECT_TRUE(j.server.received.empty());
  const std::string& line = kiv->pConsole->getHistory().back();
  EXPECT_NE(line.find("WARNING: received corrupt packet contents (from=" + j.peer.address.toString() +
                      ", sequence=1)"),
            std::string::npos)
      << line;
  EXPECT_EQ(j.server.only()->sequenceIn, 0);
}

TEST(NetHostConnect, RefusalsCarryTheirReasons) {
  struct Case {
    double version;
    const char* game;
    std::string reason;  // empty: accepted
  };
  const Case cases[] = {
      {3.22, "VQ4Yorn", ""},
      {3.2195, "VQ4Yorn", ""},
      {3.2185, "VQ4Yorn", "You need at least version 3.22 of the game (you have 3.22)."},
      {3.21, "VQ4Yorn", "You need at least version 3.22 of the game (you have 3.21)."},
      {3.22, "Elsewhere", "Incompatible game."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " " + std::to_string(c.version));
    TestEngine engine;
    Host server(true);
    Peer peer;
    peer.send(connectDatagram("Ann", c.version, c.game), server);
    server.serviceArrived();
    Reply r = readControl(peer.take(1).at(0));
    EXPECT_EQ(r.type, c.reason.empty() ? NetHost::ACCEPT : NetHost::REFUSE);
    EXPECT_EQ(r.text, c.reason.empty() ? "VQ4Yorn" : c.reason);
    if (c.reason.empty()) {
      EXPECT_EQ(r.givenId, server.acceptIdFor(peer.address));
    }
    EXPECT_TRUE(server.getNodes().empty()) << "a CONNECT makes no node";
  }
}

TEST(NetHostConnect, NamesAreMadeUniqueAndAFullServerSaysSo) {
  FakeClock fake;
  TestEngine engine;
  Host server(true);
  server.maxNodeCount = 3;
  std::vector<Peer> peers;
  for (uint32_t i = 0; i < 4; ++i) peers.emplace_back(machine(1 + i));
  const char* names[] = {"Ann", "Ann", "", "Bob"};
  std::vector<uint32_t> ids;
  for (size_t i = 0; i < 4; ++i) {
    peers[i].send(connectDatagram(names[i]), server);
    server.serviceArrived();
    Reply r = readControl(peers[i].take(1).at(0));
    ids.push_back(r.givenId);
    if (i < 3) {
      ASSERT_EQ(r.type, NetHost::ACCEPT);
      peers[i].send(sequenced(r.givenId, 1, 0, {}), server);
      server.serviceArrived();
    } else {
      EXPECT_EQ(r.type, NetHost::REFUSE);
      EXPECT_EQ(r.text, "Server is full.");
    }
  }
  EXPECT_EQ(server.events, (std::vector<std::string>{"connect Ann", "connect Ann-1", "connect Anonymous"}));
  EXPECT_NE(ids[0], ids[1]);
  peers[0].send(connectDatagram("Ann"), server);
  server.serviceArrived();
  EXPECT_TRUE(peers[0].take(0).empty()) << "a node with that address exists: no answer";
}

// The id is the peer's alone, and only for a while: from another machine or port, changed, or
// after its time, the first datagram is dropped without a word, and nothing goes to the peer.
TEST(NetHostConnect, AFirstDatagramMakesANodeOnlyWithTheIdTheAcceptGaveThatAddressLately) {
  enum From { PEER, SAME_MACHINE_OTHER_PORT, OTHER_MACHINE };
  struct Case {
    const char* what;
    From from;
    uint32_t change;  // XORed into the id
    double after;     // seconds after the ACCEPT
    bool joins;
  };
  const Case cases[] = {
      {"the given id at once", PEER, 0, 0.0, true},
      {"the given id a slot later (its shortest life)", PEER, 0, NetHost::ID_SLOT - 0.05, true},
      {"a wrong id", PEER, 0x00010000u, 0.0, false},
      {"the id after two slots", PEER, 0, 2 * NetHost::ID_SLOT + 0.05, false},
      {"the id from its machine on another port", SAME_MACHINE_OTHER_PORT, 0, 0.0, false},
      {"the id from another machine", OTHER_MACHINE, 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Joined j(1);
    EXPECT_TRUE(j.server.getNodes().empty());
    Packet hello(4);
    uint32_t word = 0x01020304;
    hello.doUInt(word);
    j.server.sendToAll(hello);
    EXPECT_TRUE(j.peer.take(0).empty()) << "nothing goes to a peer without a node";
    j.pass(c.after);
    std::unique_ptr<Peer> other;
    if (c.from == SAME_MACHINE_OTHER_PORT) other = std::make_unique<Peer>(machine(0));
    if (c.from == OTHER_MACHINE) other = std::make_unique<Peer>(machine(5));
    (other != nullptr ? *other : j.peer).send(sequenced(j.id ^ c.change, 1, 0, {9}), j.server);
    j.serviceAll();
    if (c.joins) {
      EXPECT_EQ(j.server.events, std::vector<std::string>{"connect Ann"}) << "with the CONNECT's name";
      EXPECT_EQ(j.server.received, std::vector<Bytes>{{9}});
      ASSERT_NE(j.server.only(), nullptr);
      EXPECT_EQ(j.server.only()->nodeUID, j.id);
      EXPECT_TRUE(j.server.isFull());
      continue;
    }
    EXPECT_TRUE(j.server.getNodes().empty());
    EXPECT_TRUE(j.server.events.empty());
    EXPECT_TRUE(j.peer.take(0).empty());
    if (other != nullptr) {
      EXPECT_TRUE(other->take(0).empty());
    }
  }
}

// Under loss the ACCEPT may be the datagram that goes: the client asks again a second later and
// hears an id that works, while a joined peer's CONNECT gets no answer.
TEST(NetHostConnect, APeerWhoseAcceptWasLostHearsItAgainAtItsNextConnect) {
  Joined j(1);
  j.pass(1.0);
  j.peer.send(connectDatagram(), j.server);
  j.serviceAll();
  Reply again = readControl(j.peer.take(1).at(0));
  ASSERT_EQ(again.type, NetHost::ACCEPT);
  EXPECT_EQ(again.givenId, j.server.acceptIdFor(j.peer.address));
  EXPECT_TRUE(j.server.getNodes().empty());
  j.id = again.givenId;
  j.say({});
  j.serviceAll();
  EXPECT_EQ(j.server.events, std::vector<std::string>{"connect Ann"});
  j.pass(1.0);
  j.peer.send(connectDatagram(), j.server);
  j.serviceAll();
  EXPECT_TRUE(j.peer.take(0).empty()) << "a joined peer's late CONNECT gets no answer";
}

// A CONNECT costs only its answer: however many come first, from more addresses than the answers'
// bound holds, none makes a node, and the player's CONNECT is still answered and its first
// datagram joins with its name. The player's own machine on other ports shares its few answers a
// second: there a burst of CONNECTs holds the player's answer back until its next CONNECT, a second
// later.
TEST(NetHostConnect, ConnectsAloneMakeNoNodeAndNoFloodOfThemSilencesAPlayer) {
  FakeClock fake;
  TestEngine engine;
  Host server(true);
  server.maxNodeCount = 4;
  const uint32_t playerMachine = machine(250);
  std::vector<Peer> forged, neighbours;
  for (uint32_t i = 0; i < NetHost::THROTTLED_ADDRESSES + 44; ++i)
    forged.emplace_back(machine(1 + i % 200) + ((1 + i / 200) << 16));  // 127.0.m.n
  for (int i = 0; i < 20; ++i) neighbours.emplace_back(playerMachine);
  for (std::vector<Peer>* senders : {&forged, &neighbours})
    for (Peer& f : *senders) f.send(connectDatagram("F"), server);
  server.serviceArrived();
  for (Peer& f : forged) EXPECT_EQ(readControl(f.take(1).at(0)).type, NetHost::ACCEPT);
  size_t answered = 0;
  for (Peer& n : neighbours) answered += n.take(0).size();
  EXPECT_EQ(answered, static_cast<size_t>(NetHost::ANSWERS_PER_ADDRESS));
  Peer player(playerMachine);
  player.send(connectDatagram("Ann"), server);
  server.serviceArrived();
  EXPECT_TRUE(player.take(0).empty()) << "its machine had its answers of this second";
  fake.advance(NetHost::ANSWER_PERIOD);
  kiv->timer.wait();
  player.send(connectDatagram("Ann"), server);
  server.serviceArrived();
  const Reply accept = readControl(player.take(1).at(0));
  ASSERT_EQ(accept.type, NetHost::ACCEPT);
  EXPECT_TRUE(server.getNodes().empty());
  player.send(sequenced(accept.givenId, 1, 0, {}), server);
  server.serviceArrived();
  EXPECT_EQ(server.events, std::vector<std::string>{"connect Ann"});
  EXPECT_EQ(server.getNodes().size(), 1u);
}

// Peers on machines of their own all ask before any of them has sent its first datagram: each is
// accepted, but only as many join as the server takes; the one too many hears why and goes.
TEST(NetHostConnect, JoinsThatOverlapNeverTakeMoreThanTheMaximum) {
  for (int most : {1, 2, 4}) {
    SCOPED_TRACE(most);
    FakeClock fake;
    TestEngine engine;
    Host server(true);
    server.maxNodeCount = most;
    std::vector<Peer> peers;
    for (int i = 0; i <= most; ++i) peers.emplace_back(machine(1 + static_cast<uint32_t>(i)));
    for (Peer& p : peers) p.send(connectDatagram("P"), server);
    server.serviceArrived();
    std::vector<uint32_t> ids;
    for (Peer& p : peers) {
      Reply r = readControl(p.take(1).at(0));
      ASSERT_EQ(r.type, NetHost::ACCEPT) << "a CONNECT holds no place";
      ids.push_back(r.givenId);
    }
    for (size_t i = 0; i < peers.size(); ++i) peers[i].send(sequenced(ids[i], 1, 0, {}), server);
    server.serviceArrived();
    EXPECT_EQ(server.getNodeCount(), most);
    EXPECT_EQ(server.events.size(), static_cast<size_t>(most));
    EXPECT_EQ(server.getNodes().size(), static_cast<size_t>(most)) << "the one too many is dropped";
    for (size_t i = 0; i + 1 < peers.size(); ++i) EXPECT_TRUE(peers[i].take(0).empty());
    std::vector<Bytes> told = peers.back().take(2);
    ASSERT_EQ(told.size(), 2u);
    Reply refusal = readControl(told[0]);
    EXPECT_EQ(refusal.type, NetHost::REFUSE);
    EXPECT_EQ(refusal.text, "Server is full.");
    EXPECT_EQ(readControl(told[1]).type, NetHost::DISCONNECT) << "its peer had taken the ACCEPT";
  }
}

TEST(NetHostConnect, AClientTakesAnswersOnlyFromWhereItsConnectWentOrFromTheSearchedPort) {
  for (bool search : {false, true}) {
    SCOPED_TRACE(search ? "a LAN search" : "one server");
    TestEngine engine;
    Host client(false, search ? NetHost::GAME_LAN : NetHost::GAME_LOCAL);
    Peer server, stranger;
    client.connect(server.address);
    Reply connect = readControl(server.take(1).at(0));
    EXPECT_EQ(connect.type, NetHost::CONNECT);
    // A LAN search goes to the port on every machine of the network: one of them answers.
    std::unique_ptr<Peer> elsewhere;
    Peer* answering = &server;
    if (search) {
      elsewhere = std::make_unique<Peer>(machine(2), static_cast<uint16_t>(server.address.getPort()));
      answering = elsewhere.get();
    }
    stranger.send(refuseDatagram("Go away"), client);
    stranger.send(acceptDatagram(0xAAAA, 0xBBBB), client);
    client.serviceArrived();
    EXPECT_TRUE(client.failures.empty());
    EXPECT_EQ(client.getNodeCount(), 0);
    answering->send(refuseDatagram("Go away\x07"), client);
    answering->send(acceptDatagram(0x1234, 0x5678, 3.21), client);
    client.serviceArrived();
    EXPECT_EQ(client.failures,
              (std::vector<std::string>{"Go away ",
                                        "Server must be at least version 3.22 of the game (it's 3.21)."}))
        << "control characters become spaces";
    answering->send(acceptDatagram(0x1234, 0x5678), client);
    answering->send(acceptDatagram(0x9999, 0x7777), client);
    client.serviceArrived();
    ASSERT_EQ(client.getNodeCount(), 1);
    EXPECT_EQ(client.only()->nodeUID, 0x1234u) << "a later ACCEPT finds the client full";
    EXPECT_EQ(client.only()->address, answering->address);
    EXPECT_EQ(client.hostUID, 0x5678u);
    EXPECT_EQ(client.events, std::vector<std::string>{"connect ServerPlayer"});
  }
}

TEST(NetHostConnect, DisconnectRemovesTheNodeOfThatIdAndAddressOnly) {
  Joined j;
  j.say({});
  j.serviceAll();
  Peer other;
  Datagram bye = control(NetHost::DISCONNECT);
  raw32(*bye, j.id);
  other.send(bye, j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.getNodeCount(), 1);
  j.peer.send(bye, j.server);
  j.serviceAll();
  EXPECT_EQ(j.server.getNodeCount(), 0);
  EXPECT_EQ(j.server.events, (std::vector<std::string>{"connect Ann", "disconnect Ann"}));
}

TEST(NetHostConnect, APeerSilentForFiveSecondsIsDropped) {
  Joined j;
  j.say({});
  j.serviceAll();
  j.pass(4.9);
  j.server.service();
  EXPECT_EQ(j.server.getNodeCount(), 1);
  j.pass(0.2);
  j.server.service();
  EXPECT_EQ(j.server.getNodeCount(), 0);
  EXPECT_EQ(j.server.events.back(), "disconnect Ann");
  EXPECT_TRUE(j.peer.take(0).empty()) << "no DISCONNECT to a peer presumed gone";
}

// A search's first datagram to a server starts its sequences high, at a random value: the server
// counts from there, so its datagrams acknowledge it, and takes the node in quietly. Its peer plays
// there once it sends again; one that probed several servers and says goodbye first leaves no trace.
TEST(NetHostConnect, ASearchsProbeIsAcknowledgedAndTakenInQuietlyUntilItsPeerSendsAgain) {
  for (bool staying : {false, true}) {
    SCOPED_TRACE(staying ? "it sends again" : "it says goodbye");
    Joined j;
    j.sequence = NetHost::PROBE_START_LOW + 4321;
    j.say({});
    j.serviceAll();
    ASSERT_NE(j.server.only(), nullptr);
    EXPECT_EQ(j.server.only()->sequenceIn, j.sequence);
    EXPECT_TRUE(j.server.only()->bQuiet);
    EXPECT_EQ(j.server.events, std::vector<std::string>{"connect Ann"}) << "the world goes to it";
    EXPECT_TRUE(j.server.joined.empty());
    Packet empty(0);
    j.server.sendMessage(empty, j.server.only());
    const Bytes sent = j.peer.take(1).at(0);
    auto reply = Packet::forReading(sent.data(), static_cast<int>(sent.size()));
    Raw32 id;
    rpcwire::wire(*reply, id);
    reply->doHeader();
    uint32_t ack = 0;
    reply->doUInt(ack);
    EXPECT_EQ(ack, static_cast<uint32_t>(j.sequence)) << "the probe acknowledged";
    if (staying) {
      j.say({});
      j.serviceAll();
      EXPECT_EQ(j.server.joined, std::vector<std::string>{"Ann"});
      EXPECT_FALSE(j.server.only()->bQuiet);
    }
    Datagram bye = control(NetHost::DISCONNECT);
    raw32(*bye, j.id);
    j.peer.send(bye, j.server);
    j.serviceAll();
    EXPECT_TRUE(j.server.getNodes().empty());
    EXPECT_EQ(j.server.events, staying ? (std::vector<std::string>{"connect Ann", "disconnect Ann"})
                                       : std::vector<std::string>{"connect Ann"});
  }
}

namespace {

// A server and peers on machines of their own that each asked it for an id and may send a search's
// probe with it, or send again after one.
struct Probing {
  FakeClock fake;
  TestEngine engine;
  Host server{true};
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<uint32_t> ids;

  explicit Probing(int maxNodes = 4) { server.maxNodeCount = maxNodes; }
  // A peer on the machine that has its ACCEPT; its index.
  size_t add(uint32_t ip, const std::string& name = "Ann") {
    peers.push_back(std::make_unique<Peer>(ip));
    Peer& p = *peers.back();
    p.send(connectDatagram(name), server);
    server.serviceArrived();
    const Reply accept = readControl(p.take(1).at(0));
    EXPECT_EQ(accept.type, NetHost::ACCEPT) << name;
    ids.push_back(accept.givenId);
    return peers.size() - 1;
  }
  static int32_t start(size_t i) { return NetHost::PROBE_START_LOW + 1000 * static_cast<int32_t>(i + 1); }
  void probe(size_t i) {
    peers[i]->send(probeDatagram(ids[i], start(i)), server);
    server.serviceArrived();
  }
  void sendAgain(size_t i) {
    peers[i]->send(sequenced(ids[i], start(i) + 1, 1, {}), server);
    server.serviceArrived();
  }
  // A player that joins at once (sequences from 1).
  void join(size_t i) {
    peers[i]->send(sequenced(ids[i], 1, 0, {}), server);
    server.serviceArrived();
  }
  void pass(double seconds) {
    fake.advance(seconds);
    kiv->timer.wait();
    server.service();
  }
  // The control datagrams that came to the peer, skipping the server's sequenced ones (its world).
  std::vector<Reply> told(size_t i) {
    std::vector<Reply> got;
    for (const Bytes& b : peers[i]->take(0))
      if (readControl(b).type != 99) got.push_back(readControl(b));
    return got;
  }
  size_t nodeCount() const { return server.getNodes().size(); }
};

}  // namespace

// A search's probe makes a quiet node that holds no place of a player. It goes after a short time
// when its peer says nothing more, with a log line and without a join; its peer plays once it
// sends again, unless the server's places went to others meanwhile; its machine holds no other.
TEST(NetHostQuiet, AQuietNodeGoesSoonJoinsWhenItsPeerSendsAgainAndIsOneAnAddress) {
  enum Then { SILENT, SENDS_AGAIN, ANOTHER_FROM_ITS_MACHINE, SENDS_AGAIN_TO_A_FULL_SERVER };
  struct Case {
    const char* what;
    Then then;
  };
  const Case cases[] = {
      {"quiet, then silent: gone at the short time-out, no join", SILENT},
      {"quiet, then it sends again: it joins", SENDS_AGAIN},
      {"a second quiet node from its machine: refused", ANOTHER_FROM_ITS_MACHINE},
      {"quiet, then it sends again when players took every place: refused", SENDS_AGAIN_TO_A_FULL_SERVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probing t(1);
    const size_t ann = t.add(machine(1));
    t.probe(ann);
    ASSERT_EQ(t.nodeCount(), 1u);
    EXPECT_TRUE(t.server.getNodes()[0]->bQuiet);
    EXPECT_EQ(t.server.events, std::vector<std::string>{"connect Ann"}) << "the world goes to it";
    EXPECT_EQ(t.server.getNodeCount(), 0);
    EXPECT_FALSE(t.server.isFull()) << "it holds no place";
    switch (c.then) {
      case SILENT: {
        t.pass(NetHost::QUIET_TIMEOUT - 0.1);
        EXPECT_EQ(t.nodeCount(), 1u);
        t.pass(0.2);
        EXPECT_EQ(t.nodeCount(), 0u);
        EXPECT_TRUE(t.server.joined.empty());
        EXPECT_EQ(t.server.events, std::vector<std::string>{"connect Ann"}) << "no leave either";
        EXPECT_EQ(
            occurrences(t.engine.readFile("VQ4Yorn.log"),
                        t.peers[ann]->address.toString() + " probed this server and went without joining"),
            1u);
        break;
      }
      case SENDS_AGAIN:
        t.pass(NetHost::QUIET_TIMEOUT - 0.1);
        t.sendAgain(ann);
        EXPECT_EQ(t.server.joined, std::vector<std::string>{"Ann"});
        EXPECT_TRUE(t.server.isFull());
        t.pass(0.2);
        EXPECT_EQ(t.nodeCount(), 1u) << "a joined node has the long time-out";
        break;
      case ANOTHER_FROM_ITS_MACHINE: {
        const size_t again = t.add(machine(1), "Bob");
        t.probe(again);
        EXPECT_EQ(t.nodeCount(), 1u);
        const std::vector<Reply> told = t.told(again);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].type, NetHost::REFUSE);
        EXPECT_EQ(told[0].text, NetHost::BUSY_TEXT);
        EXPECT_EQ(told[1].type, NetHost::DISCONNECT);
        break;
      }
      case SENDS_AGAIN_TO_A_FULL_SERVER: {
        const size_t bob = t.add(machine(2), "Bob");
        t.join(bob);
        EXPECT_EQ(t.server.joined, std::vector<std::string>{"Bob"});
        t.told(ann);
        t.sendAgain(ann);
        EXPECT_EQ(t.server.joined, std::vector<std::string>{"Bob"});
        EXPECT_EQ(t.nodeCount(), 1u);
        const std::vector<Reply> told = t.told(ann);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].type, NetHost::REFUSE);
        EXPECT_EQ(told[0].text, "Server is full.");
        EXPECT_EQ(told[1].type, NetHost::DISCONNECT);
        break;
      }
    }
  }
}

// Quiet nodes once took the places of players: the server said "Server is full." to an honest
// search while it held four probes that never sent again.
TEST(NetHostQuiet, QuietProbesFromFourMachinesLeaveEveryPlaceToAClientThatJoins) {
  Probing t(4);
  for (uint32_t i = 1; i <= 4; ++i) t.probe(t.add(machine(i), "Quiet"));
  EXPECT_EQ(t.server.getQuietCount(), 4);
  const size_t ann = t.add(machine(9));
  t.probe(ann);
  t.sendAgain(ann);
  EXPECT_EQ(t.server.joined, std::vector<std::string>{"Ann"});
  EXPECT_EQ(t.server.getNodeCount(), 1);
}

// Besides the players, a server holds a bounded number of quiet nodes. At the bound a probe from a
// machine whose quiet node never lapsed takes the place of the oldest one of a machine whose did;
// nothing else is cut off for a newcomer, and a lapse costs a log line a machine now and then.
TEST(NetHostQuiet, AtTheBoundAProbeTakesOnlyThePlaceOfAMachineWhoseQuietNodeLapsed) {
  Probing t(4);
  const size_t first = t.add(machine(1), "Lapsed");
  t.probe(first);
  t.pass(NetHost::QUIET_TIMEOUT + 0.1);
  ASSERT_EQ(t.nodeCount(), 0u);
  const size_t lapsed = t.add(machine(1), "Lapsed");
  t.probe(lapsed);
  for (uint32_t i = 2; i <= NetHost::MAX_QUIET; ++i) t.probe(t.add(machine(i), "Quiet"));
  ASSERT_EQ(t.server.getQuietCount(), NetHost::MAX_QUIET);
  t.told(lapsed);

  const size_t ann = t.add(machine(20));
  t.probe(ann);
  EXPECT_EQ(t.server.getQuietCount(), NetHost::MAX_QUIET);
  EXPECT_EQ(t.server.findNodeByAddress(t.peers[lapsed]->address), nullptr) << "its place went to Ann";
  ASSERT_NE(t.server.findNodeByAddress(t.peers[ann]->address), nullptr);
  EXPECT_EQ(t.told(lapsed).back().type, NetHost::DISCONNECT);

  const size_t bob = t.add(machine(21), "Bob");
  t.probe(bob);
  EXPECT_EQ(t.server.findNodeByAddress(t.peers[bob]->address), nullptr) << "no lapsed machine holds one";
  EXPECT_EQ(t.told(bob).at(0).text, NetHost::BUSY_TEXT);
  t.sendAgain(ann);
  EXPECT_EQ(t.server.joined, std::vector<std::string>{"Ann"});
  EXPECT_EQ(occurrences(t.engine.readFile("VQ4Yorn.log"), "probed this server and went without joining"), 1u)
      << "its machine's two lapses within a few seconds: one line";
}

TEST(NetHostConnect, TeardownSaysGoodbyeToEveryNodeWithoutCallbacks) {
  FakeClock fake;
  TestEngine engine;
  Peer peer;
  std::vector<std::string>* events;
  {
    auto server = std::make_unique<Host>(true);
    peer.send(connectDatagram(), *server);
    server->serviceArrived();
    Reply accept = readControl(peer.take(1).at(0));
    peer.send(sequenced(accept.givenId, 1, 0, {}), *server);
    server->serviceArrived();
    events = &server->events;
    EXPECT_EQ(*events, std::vector<std::string>{"connect Ann"});
    server->removeAllNodes();
    EXPECT_EQ(*events, std::vector<std::string>{"connect Ann"});
  }
  EXPECT_EQ(readControl(peer.take(1).at(0)).type, NetHost::DISCONNECT);
}

TEST(NetHostLimits, APeerThatBreaksALimitIsDroppedOrIgnored) {
  {
    Joined j;
    j.say({});
    j.serviceAll();
    j.peer.send(sequenced(j.id, 1 + Node::WINDOW + 1, 0, {}), j.server);
    Bytes big(Node::MAX_FRAGMENT + 1, 1);
    j.peer.send(sequenced(j.id, 2, 0, big), j.server);
    j.serviceAll();
    EXPECT_TRUE(j.server.only()->inQarrived.empty()) << "too far ahead";
    EXPECT_EQ(j.server.received.size(), 1u) << "a data block above 512 bytes is not taken";
  }
  {
    Joined j;
    j.say({});
    j.serviceAll();
    Bytes piece(Node::MAX_FRAGMENT, 1);
    for (int i = 0; i < Node::MAX_MESSAGE / Node::MAX_FRAGMENT + 1; ++i) j.say(piece, true);
    j.serviceAll();
    EXPECT_TRUE(j.server.getNodes().empty()) << "a message can never be longer than 64 KB";
    std::vector<Bytes> told = j.peer.take(1);
    EXPECT_EQ(readControl(told.back()).type, NetHost::DISCONNECT);
    EXPECT_TRUE(j.server.events.size() == 2u && j.server.events[1] == "disconnect Ann");
  }
  {
    Joined j;
    j.say({});
    j.serviceAll();
    Packet empty(0);
    for (int i = 0; i < Node::MAX_UNACKED + 1; ++i) j.server.sendMessage(empty, j.server.only());
    j.server.service();
    EXPECT_TRUE(j.server.getNodes().empty()) << "a peer that never acknowledges";
  }
}

TEST(NetHostTraffic, MessagesOfAnySizeArriveWholeAndInOrderOverARoughLink) {
  FakeClock fake;
  TestEngine engine;
  kiv->timer.period = Session::FRAME;
  Host server(true), client(false);
  LossyLink link(20, {0.2, 0.1, 0.0, 0.2}, server.address());
  client.connect(link.addWay());
  auto pump = [&] { link.pump(datagramsSent(*server.connection) + datagramsSent(*client.connection)); };
  const int sizes[] = {0, 1, 511, 512, 513, 1000, 1024, 4000, 30000, 65536};
  std::vector<Bytes> sent;
  for (int size : sizes) {
    Bytes b(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + size);
    sent.push_back(b);
  }
  size_t next = 0;
  std::vector<Bytes> clientSent;  // every message in the order sent, heartbeats included
  size_t lastTest = 0;
  double nextConnect = 1.0;
  Packet empty(0);
  for (int frame = 0; frame < 12000 && (next < sent.size() || server.received.size() <= lastTest); ++frame) {
    fake.advance(Session::FRAME);
    kiv->timer.wait();
    if (frame % 5 != 0) continue;  // one network step every 0.05 s
    server.service();
    if (server.getNodeCount() == 1) server.sendMessage(empty, server.only());
    pump();
    client.service();
    if (client.getNodeCount() == 0 && kiv->getTime() > nextConnect) {
      client.connect(client.connectAddress);
      nextConnect = kiv->getTime() + 1.0;
    }
    if (client.getNodeCount() == 1) {
      Packet m(65536);
      if (next < sent.size() && server.getNodeCount() == 1) {
        if (!sent[next].empty()) m.doBytes(sent[next].data(), static_cast<int>(sent[next].size()));
        lastTest = clientSent.size();
        ++next;
      }
      clientSent.push_back(bytesOf(m));
      client.sendMessage(m, client.only());
    }
    pump();
  }
  ASSERT_EQ(next, sent.size());
  ASSERT_GT(server.received.size(), lastTest);
  ASSERT_LE(server.received.size(), clientSent.size());
  EXPECT_TRUE(server.received ==
              std::vector<Bytes>(clientSent.begin(),
                                 clientSent.begin() + static_cast<std::ptrdiff_t>(server.received.size())))
      << "whole and in order";
  EXPECT_GT(server.connection->totalStats.resends + server.connection->getStats()->resends +
                client.connection->totalStats.resends + client.connection->getStats()->resends,
            0);
  EXPECT_GT(link.dropped, 50);
  EXPECT_GT(link.duplicated, 20);
  EXPECT_EQ(server.getNodeCount(), 1) << "nobody timed out";
}

namespace {

// Services the host until it has taken `count` datagrams in all (in real time, only until they are
// there); false when they never came.
bool pollUntilReceived(NetHost& host, int64_t count) {
  return pollUntil([&] {
    host.service();
    return datagramsReceived(*host.connection) >= count;
  });
}

bool consoleHas(const std::string& part) {
  for (const std::string& line : kiv->pConsole->getHistory())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// A CONNECT flood once wrote two log lines and a console line a datagram and drew a refusal for
// each; a forged DISCONNECT flood a log line each.
TEST(NetHostFlood, StrangersCostALogLineNowAndThenAndAnAnswerASecond) {
  Joined j(1);
  j.say({});
  j.serviceAll();
  ASSERT_EQ(j.server.getNodeCount(), 1) << "the server is full";
  Peer flooder(machine(7));
  const std::string from = flooder.address.toString();
  int64_t expected = datagramsReceived(*j.server.connection);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Datagram bye = control(NetHost::DISCONNECT);
    raw32(*bye, 0x5EED0000u + static_cast<uint32_t>(round));
    // In bursts that any socket buffer holds.
    for (int burst = 0; burst < 20; ++burst) {
      for (int i = 0; i < 100; ++i) {
        flooder.send(connectDatagram("F"), j.server);
        flooder.send(bye, j.server);
      }
      expected += 200;
      ASSERT_TRUE(pollUntilReceived(j.server, expected));
    }
    std::vector<Bytes> answers = flooder.take(1);
    ASSERT_EQ(answers.size(), 1u) << "one refusal a second";
    EXPECT_EQ(readControl(answers[0]).text, "Server is full.");
    const std::string log = j.engine.readFile("VQ4Yorn.log");
    EXPECT_EQ(occurrences(log, "New Connect attempt from " + from), 1u);
    EXPECT_EQ(occurrences(log, "Sending FULL to " + from), 1u);
    EXPECT_EQ(occurrences(log, "DISCONNECT notify"), 0u) << "no node of that id";
    EXPECT_FALSE(consoleHas("Connect attempt")) << "nothing on the console for strangers";
    EXPECT_EQ(j.server.getNodeCount(), 1);
    j.pass(NetHost::NOTE_PERIOD / 2 + 0.1);  // an answer again after a second, a note after a few
  }
  // The real goodbye is noted.
  Datagram bye = control(NetHost::DISCONNECT);
  raw32(*bye, j.id);
  j.peer.send(bye, j.server);
  ASSERT_TRUE(pollUntilReceived(j.server, expected + 1));
  EXPECT_EQ(
      occurrences(j.engine.readFile("VQ4Yorn.log"), "DISCONNECT notify from " + j.peer.address.toString()),
      1u);
  EXPECT_EQ(j.server.getNodeCount(), 0);
}

TEST(NetHostFlood, ALookAtTheSocketTakesABoundedNumberOfDatagrams) {
  Joined j(1);
  j.server.maxDatagramsPerPoll = 50;
  Peer flooder(machine(7));
  const int64_t before = datagramsReceived(*j.server.connection);
  for (int i = 0; i < 120; ++i) flooder.send(sequenced(0x5EED, i + 1, 0, {1}), j.server);
  // However the flood reaches the socket, no look takes more than the bound, so it takes three.
  std::vector<int64_t> looks;
  ASSERT_TRUE(pollUntil([&] {
    const int64_t had = datagramsReceived(*j.server.connection);
    j.server.pollSocket();
    if (datagramsReceived(*j.server.connection) > had)
      looks.push_back(datagramsReceived(*j.server.connection) - had);
    return datagramsReceived(*j.server.connection) - before >= 120;
  }));
  EXPECT_GE(looks.size(), 3u);
  EXPECT_LE(*std::max_element(looks.begin(), looks.end()), 50);
}

// One source's control datagrams by the thousand in one step, of any kind (what comes to nothing
// dropped as it comes, the rest up to the source's share of the places) once filled the queue of a
// step that every source shares: a newcomer's CONNECT, and a joiner's first datagram, in the same
// step found no place. Now both are answered.
TEST(NetHostFlood, OneSourcesControlFloodLeavesTheStepsPlacesToOthers) {
  struct Case {
    const char* what;
    std::function<Datagram(int)> make;
  };
  const Case cases[] = {
      {"CONNECTs", [](int) { return connectDatagram("F"); }},
      {"REFUSEs", [](int) { return refuseDatagram("Go away"); }},
      {"ACCEPTs", [](int i) { return acceptDatagram(0xACCE0000u + static_cast<uint32_t>(i), 7); }},
      {"DISCONNECTs that name no node",
       [](int i) {
         Datagram bye = control(NetHost::DISCONNECT);
         raw32(*bye, 0xD0000000u + static_cast<uint32_t>(i));
         return bye;
       }},
      {"control datagrams of no known type",
       [](int i) { return control(4 + static_cast<uint32_t>(i % 60)); }},
  };
  constexpr int kFlood = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Joined j;  // Ann has her ACCEPT and has not sent yet
    Peer flooder(machine(7)), newcomer(machine(8));
    // In bursts that any socket buffer holds, all before the step.
    for (int i = 0; i < kFlood; ++i) {
      flooder.send(c.make(i), j.server);
      if (i % 100 == 99) j.server.pollArrived();
    }
    newcomer.send(connectDatagram("Cid"), j.server);
    j.say({});
    j.serviceAll();
    EXPECT_EQ(readControl(newcomer.take(1).at(0)).type, NetHost::ACCEPT);
    EXPECT_EQ(j.server.events, std::vector<std::string>{"connect Ann"});
    EXPECT_LE(flooder.take(0).size(), 1u) << "a CONNECT is answered once a second";
  }
}

// CONNECTs from hundreds of ports of one machine, more than the answers' bound of addresses and
// ports: the machine hears a few answers a second, however many ports ask, and a second later a
// few again.
TEST(NetHostFlood, OneMachineHearsAFewAnswersASecondWhateverItsPorts) {
  FakeClock fake;
  TestEngine engine;
  Host server(true);
  std::vector<Peer> ports;
  for (size_t i = 0; i < NetHost::THROTTLED_ADDRESSES + 44; ++i) ports.emplace_back(machine(3));
  for (int second = 0; second < 2; ++second) {
    SCOPED_TRACE(second);
    size_t answered = 0;
    for (size_t i = 0; i < ports.size(); ++i) {
      ports[i].send(connectDatagram("F"), server);
      if (i % 100 == 99 || i + 1 == ports.size()) server.serviceArrived();
    }
    for (Peer& p : ports) answered += p.take(0).size();
    EXPECT_EQ(answered, static_cast<size_t>(NetHost::ANSWERS_PER_ADDRESS));
    fake.advance(NetHost::ANSWER_PERIOD);
    kiv->timer.wait();
  }
}

// A flood of CONNECTs from more machines than the list of joiners' names holds, between a player's
// ACCEPT and the step that takes its first datagram, pushed the player's name out: it played as
// "Anonymous". A joiner whose first datagram has come keeps its name.
TEST(NetHostFlood, AJoinerWhoseFirstDatagramHasComeKeepsItsNameThroughAFlood) {
  Joined j;
  // 127.20.m.n, each from a socket of its own that goes once it has sent.
  uint32_t nextMachine = 0;
  auto flood = [&](size_t count) {
    for (size_t i = 0; i < count; ++i, ++nextMachine) {
      Peer f(0x147Fu | ((nextMachine / 200) << 16) | ((1 + nextMachine % 200) << 24));
      f.send(connectDatagram("F"), j.server);
      if (i % 100 == 99) j.server.pollArrived();
    }
  };
  // A step of them fills the list...
  flood(NetHost::MAX_WAITING_CONTROL - 1);
  j.serviceAll();
  // ...and in the next, more of them come before the player's first datagram is taken.
  flood(20);
  j.say({});
  j.serviceAll();
  EXPECT_EQ(j.server.events, std::vector<std::string>{"connect Ann"});
}

// A round of CONNECTs goes to every address it names; one that cannot be sent to (port 0 is refused
// by the system) is logged once however often it is tried, and stops none of the others.
TEST(NetHostConnect, ARoundOfConnectsReachesEveryAddressAndAFailedSendIsLoggedOnce) {
  TestEngine engine;
  Host client(false, NetHost::GAME_LAN);
  Peer a, b;
  const NetAddress nowhere(machine(0), 0);
  for (int round = 0; round < 3; ++round) client.connect(nowhere, {a.address, b.address});
  client.connect(a.address, {nowhere});
  EXPECT_EQ(client.connectAddress, a.address) << "answers are taken from the first address's side";
  EXPECT_EQ(a.take(4).size(), 4u);
  EXPECT_EQ(b.take(3).size(), 3u);
  for (const Bytes& d : a.take(0)) EXPECT_EQ(readControl(d).type, NetHost::CONNECT);
  const std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(occurrences(log, "WARNING: sendto() failed with error EINVAL."), 1u) << log;
  EXPECT_EQ(occurrences(log, "No CONNECT reaches " + nowhere.toString()), 1u) << log;
}

// In a LAN game a peer is answered by the interface where it was heard, from the address it sent
// to; elsewhere the routing table chooses (on loopback: 127.0.0.1, whichever 127.x it was sent to).
TEST(NetHostConnect, ALanServerAnswersFromTheAddressItWasReachedAt) {
  for (int32_t type : {NetHost::GAME_LAN, NetHost::GAME_LOCAL}) {
    SCOPED_TRACE(type);
    TestEngine engine;
    Host server(true, type);
    server.setConnection(new NetConnection(NetAddress(0u, 0)), true);  // every address of the machine
    const int port = server.address().getPort();
    const NetAddress reached(machine(2), port);  // 127.0.0.3
    const NetAddress answeredFrom = type == NetHost::GAME_LAN ? reached : NetAddress(machine(0), port);
    Peer peer(machine(1));
    peer.sendTo(connectDatagram(), reached);
    ++server.sentHere;
    server.serviceArrived();
    const Reply accept = readControl(peer.take(1).at(0));
    EXPECT_EQ(accept.type, NetHost::ACCEPT);
    EXPECT_EQ(peer.lastSender, answeredFrom);
    // The node's traffic leaves the same way.
    peer.sendTo(sequenced(accept.givenId, 1, 0, {}), reached);
    ++server.sentHere;
    server.serviceArrived();
    ASSERT_EQ(server.getNodes().size(), 1u);
    Packet empty(0);
    server.sendMessage(empty, server.getNodes()[0].get());
    ASSERT_EQ(peer.take(1).size(), 1u);
    EXPECT_EQ(peer.lastSender, answeredFrom);
  }
}

namespace {

size_t logLines(const TestEngine& engine) {
  return occurrences(engine.readFile("VQ4Yorn.log"), "\n");
}

// A LAN game of a real server and one real joined client through the link: the server sees the
// client on 127.0.0.2, the client the server on 127.0.0.1.
struct LanGame {
  Session s{7, {}, 4, false, NetHost::GAME_LAN};
  Client& ann = s.addClient();

  LanGame() {
    EXPECT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  }
  Node* atServer() const { return s.server->getNodes().at(0).get(); }
  Node* atClient() const { return ann.getNodes().at(0).get(); }
  // Frames until the role's socket has had `count` datagrams more than `before` besides what the
  // link forwarded it meanwhile.
  bool framesUntilTaken(NetRole& role, int64_t before, int64_t forwardedBefore, int64_t count) {
    return pollUntil([&] {
      s.frame();
      return datagramsReceived(*role.connection) >= before + count + (forwardedTo(role) - forwardedBefore);
    });
  }
  int64_t forwardedTo(const NetRole& role) const {
    return &role == s.server.get() ? s.link->forwardedToServer
                                   : s.link->forwarded - s.link->forwardedToServer;
  }
};

Datagram refuseOrDisconnect(uint32_t type, uint32_t id) {
  if (type == NetHost::REFUSE) return refuseDatagram("Go away");
  Datagram bye = control(NetHost::DISCONNECT);
  raw32(*bye, id);
  return bye;
}

}  // namespace

// Forged refusals and goodbyes by the hundred, to a server and to a joined client: from a stranger,
// from a peer's own address with a wrong id (past the link, as that peer would send it), from the
// peer's machine on another port, and to the client from another machine that sends from the port
// its server answers from. The game goes on, and the log hears nothing of them.
TEST(NetHostHostile, ForgedRefusalsAndGoodbyesChangeNothingAndCostNoLogLines) {
  enum From { STRANGER, PEER_ITSELF, PEER_MACHINE_OTHER_PORT, OTHER_MACHINE_PEER_PORT };
  struct Case {
    const char* what;
    bool toServer;
    uint32_t type;
    From from;
    bool rightId;
  };
  const Case cases[] = {
      {"REFUSE from a stranger to the server", true, NetHost::REFUSE, STRANGER, false},
      {"REFUSE from the client's own address to the server", true, NetHost::REFUSE, PEER_ITSELF, false},
      {"REFUSE from the client's machine on another port", true, NetHost::REFUSE, PEER_MACHINE_OTHER_PORT,
       false},
      {"DISCONNECT with the client's id from a stranger", true, NetHost::DISCONNECT, STRANGER, true},
      {"DISCONNECT with a wrong id from the client's address", true, NetHost::DISCONNECT, PEER_ITSELF, false},
      {"DISCONNECT with the client's id from its machine on another port", true, NetHost::DISCONNECT,
       PEER_MACHINE_OTHER_PORT, true},
      {"REFUSE from a stranger to the client", false, NetHost::REFUSE, STRANGER, false},
      {"REFUSE from another machine on the server's port", false, NetHost::REFUSE, OTHER_MACHINE_PEER_PORT,
       false},
      {"REFUSE from the server's address on another port", false, NetHost::REFUSE, PEER_MACHINE_OTHER_PORT,
       false},
      {"DISCONNECT with the server's id from a stranger", false, NetHost::DISCONNECT, STRANGER, true},
      {"DISCONNECT with a wrong id from the server's address", false, NetHost::DISCONNECT, PEER_ITSELF,
       false},
      {"DISCONNECT with the server's id from its address on another port", false, NetHost::DISCONNECT,
       PEER_MACHINE_OTHER_PORT, true},
  };
  constexpr int kForged = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanGame g;
    NetRole& target = c.toServer ? static_cast<NetRole&>(*g.s.server) : g.ann;
    const Node* peer = c.toServer ? g.atServer() : g.atClient();  // the target's node of the other side
    const NetAddress targetAt = target.connection->bindAddress;
    const uint32_t id = c.rightId ? peer->nodeUID : peer->nodeUID ^ 0x5A5A5A5Au;
    Datagram forged = refuseOrDisconnect(c.type, id);
    const Bytes bytes = bytesOf(*forged);
    std::unique_ptr<Peer> sender;
    if (c.from == STRANGER) sender = std::make_unique<Peer>(machine(9));
    if (c.from == PEER_MACHINE_OTHER_PORT) sender = std::make_unique<Peer>(machine(c.toServer ? 1 : 0));
    if (c.from == OTHER_MACHINE_PEER_PORT)
      sender = std::make_unique<Peer>(machine(6), static_cast<uint16_t>(peer->address.getPort()));

    const size_t linesBefore = logLines(g.s.engine);
    const int64_t before = datagramsReceived(*target.connection), forwarded = g.forwardedTo(target);
    for (int i = 0; i < kForged; ++i) {
      if (sender != nullptr)
        sender->sendTo(forged, targetAt);
      else if (c.toServer)
        g.s.link->sendAsClient(0, bytes);
      else
        g.s.link->sendAsServer(0, bytes);
    }
    ASSERT_TRUE(g.framesUntilTaken(target, before, forwarded, kForged));
    const int64_t clientHad = datagramsReceived(*g.ann.connection);
    g.s.run(1.0);
    EXPECT_TRUE(g.s.allConnected()) << "the game goes on";
    EXPECT_EQ(g.ann.quitReason, 0);
    EXPECT_GT(datagramsReceived(*g.ann.connection), clientHad + 10) << "the server's steps still come";
    EXPECT_EQ(g.s.server->getNodes().size(), 1u);
    for (const std::string& line : g.ann.getMessages()) EXPECT_EQ(line.find("Go away"), std::string::npos);
    EXPECT_EQ(logLines(g.s.engine), linesBefore) << g.s.engine.readFile("VQ4Yorn.log");
  }
}

// A stranger that sends a CONNECT of its own reads from its ACCEPT the id that the server gives
// itself, which once was every peer's: one DISCONNECT, or a sequenced datagram, forged from the
// server's address with it ended or took over a joined player's session. Now a server's id is the
// peer's own: from the server's address and port, a stranger's id or a random one changes nothing
// for the joined client, and only the id its own ACCEPT gave is taken (the control).
TEST(NetHostHostile, OnlyTheIdAClientsOwnAcceptGaveOpensItsServersDatagrams) {
  enum IdOf { STRANGERS, RANDOM, CLIENTS_OWN };
  struct Case {
    const char* what;
    bool disconnect;  // else a sequenced datagram in the window with a fragment that checks
    IdOf id;
  };
  const Case cases[] = {
      {"DISCONNECT with the stranger's id", true, STRANGERS},
      {"DISCONNECT with a random id", true, RANDOM},
      {"DISCONNECT with the client's own server id", true, CLIENTS_OWN},
      {"a sequenced datagram with the stranger's id", false, STRANGERS},
      {"a sequenced datagram with a random id", false, RANDOM},
      {"a sequenced datagram with the client's own server id", false, CLIENTS_OWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanGame g;
    // Through a way of its own, so that the link carries all that the server sends.
    Peer stranger(machine(9));
    stranger.sendTo(connectDatagram("Eve"), g.s.link->addWay());
    std::vector<Bytes> answer;
    ASSERT_TRUE(pollUntil([&] {
      g.s.frame();
      answer = stranger.take(0);
      return !answer.empty();
    }));
    const Reply accept = readControl(answer.at(0));
    ASSERT_EQ(accept.type, NetHost::ACCEPT);
    const Node* server = g.atClient();
    EXPECT_NE(accept.serverId, server->nodeUID) << "the stranger learns its own id alone";
    const uint32_t ids[] = {accept.serverId, 0x5EED1234u, server->nodeUID};
    const uint32_t id = ids[c.id];
    const int32_t ahead = server->sequenceIn + 100;
    Datagram forged = c.disconnect
                          ? refuseOrDisconnect(NetHost::DISCONNECT, id)
                          : sequenced(id, ahead, static_cast<uint32_t>(server->sequenceOut), {7, 7, 7});
    const int64_t before = datagramsReceived(*g.ann.connection), forwarded = g.forwardedTo(g.ann);
    g.s.link->sendAsServer(0, bytesOf(*forged));
    ASSERT_TRUE(g.framesUntilTaken(g.ann, before, forwarded, 1));
    g.s.run(2 * g.ann.stepPeriod);  // a network step handles it
    auto held = [&] {
      const auto& arrived = g.atClient()->inQarrived;
      return std::any_of(arrived.begin(), arrived.end(), [&](const auto& f) { return f->sequence == ahead; });
    };
    if (c.id != CLIENTS_OWN) {
      EXPECT_TRUE(g.s.allConnected());
      EXPECT_EQ(g.ann.quitReason, 0);
      EXPECT_FALSE(held()) << "nothing of it is taken";
    } else if (c.disconnect) {
      EXPECT_EQ(g.ann.getNodeCount(), 0);
      EXPECT_EQ(g.ann.quitReason, 2);
    } else {
      EXPECT_TRUE(held()) << "its fragment waits for the ones before it";
    }
  }
}

// A joined client takes no ACCEPT or REFUSE, not even from its server's address, and logs nothing
// of them.
TEST(NetHostHostile, AJoinedClientTakesNoAcceptOrRefusalEvenFromItsServer) {
  {
    LanGame g;
    const size_t linesBefore = logLines(g.s.engine);
    const int64_t before = datagramsReceived(*g.ann.connection), forwarded = g.forwardedTo(g.ann);
    for (int i = 0; i < 50; ++i) {
      g.s.link->sendAsServer(0, bytesOf(*refuseDatagram("Go away")));
      g.s.link->sendAsServer(0, bytesOf(*acceptDatagram(0x1234, 0x5678)));
    }
    ASSERT_TRUE(g.framesUntilTaken(g.ann, before, forwarded, 100));
    g.s.run(0.2);  // a network step handles them
    const auto& lines = g.ann.getMessages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Go away"), 0);
    EXPECT_EQ(logLines(g.s.engine), linesBefore) << g.s.engine.readFile("VQ4Yorn.log");
    EXPECT_TRUE(g.s.allConnected());
  }
}

// Before its server's datagrams come, a client takes that server's refusal (a place taken by
// another meanwhile); its text is read only as long as a message line, and longer ones go unread.
TEST(NetHostConnect, AClientTakesItsServersRefusalUntilTheServerSendsAndNoLongerThanALine) {
  struct Case {
    const char* what;
    bool serverSent;
    size_t length;
    bool taken;
  };
  const Case cases[] = {
      {"before the server's first datagram", false, 15, true},
      {"a line's length", false, NetHost::MAX_REASON, true},
      {"longer than a line", false, NetHost::MAX_REASON + 1, false},
      {"1,023 bytes", false, 1023, false},
      {"after the server's first datagram", true, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine engine;
    Host client(false, NetHost::GAME_LAN);
    Peer server(machine(1));
    client.connect(server.address);
    server.take(1);
    server.send(acceptDatagram(0x1234, 0x5678), client);
    client.serviceArrived();
    ASSERT_EQ(client.getNodeCount(), 1);
    if (c.serverSent) server.send(sequenced(0x1234, 1, 0, {}), client);
    const std::string reason(c.length, 'R');
    server.send(refuseDatagram(reason), client);
    client.serviceArrived();
    EXPECT_EQ(client.failures, c.taken ? std::vector<std::string>{reason} : std::vector<std::string>{});
  }
}
