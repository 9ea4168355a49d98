// The transport's datagram reader on any bytes, on a server host and on a client host: the input is
// a sequence of datagrams, each from one of three senders on machines of their own. A server makes
// a node only for the id its ACCEPT gave the sender, which an input names by a placeholder; new
// nodes then get fixed ids, so that the later datagrams of an input can name them. Whatever comes,
// no more nodes join than the host takes.
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "platform/Sys.h"
#include "support/NetWire.h"
#include "support/TestEngine.h"

namespace {

constexpr uint32_t kFirstNodeId = 0xA0000000u;
// In an input, at the start of a sequenced datagram: the id that the server's ACCEPT gives its sender.
constexpr uint32_t kGivenId = 0xB0000000u;

struct FuzzHost : NetHost {
  FuzzHost(int32_t type, bool server) : NetHost(type, server, NetSettings{}) {
    setConnection(new NetConnection(NetAddress(0x0100007Fu, 0)), true);
    maxNodeCount = 2;
  }
  // As the socket hands it over, then the step that handles what waits.
  void take(Packet& datagram) {
    takeDatagram(datagram);
    service();
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->nodeUID = kFirstNodeId + static_cast<uint32_t>(i);
  }
};

// 127.0.0.2, .3 and .4: never the host's own address, so that what it sends them cannot come back
// to it (its port is the system's choice, and now and then fell on a sender's).
NetAddress sender(uint8_t which) {
  return NetAddress(0x0200007Fu + (static_cast<uint32_t>(which % 3) << 24), 40000 + which % 3);
}

std::vector<uint8_t> bytesOf(const Packet& p, uint8_t from) {
  std::vector<uint8_t> b{static_cast<uint8_t>(from)};
  b.insert(b.end(), p.getBuffer(), p.getBuffer() + p.getLength());
  return b;
}

std::vector<uint8_t> controlSeed(uint32_t type, uint8_t from, void (*rest)(Packet&)) {
  Packet p(256);
  raw32(p, NetHost::CONTROL_ID);
  raw32(p, type);
  rest(p);
  return bytesOf(p, from);
}

std::vector<uint8_t> sequencedSeed(uint32_t id, int32_t sequence, bool more, uint32_t request,
                                   uint8_t length) {
  return bytesOf(*sequencedDatagram(id, sequence, 1, std::vector<uint8_t>(length, 0x21), more, request), 0);
}

void writeSeeds(const std::string& folder) {
  TestEngine engine;
  auto connect = controlSeed(NetHost::CONNECT, 0, [](Packet& p) {
    std::string game = "VQ4Yorn", player = "Ann";
    double version = gameVersionNumber();
    p.doCString(game, 32);
    p.doDoubleAsFloat(version);
    p.doCString(player, 16);
  });
  auto accept = controlSeed(NetHost::ACCEPT, 0, [](Packet& p) {
    std::string game = "VQ4Yorn";
    double version = gameVersionNumber();
    p.doCString(game, 32);
    p.doDoubleAsFloat(version);
    raw32(p, kFirstNodeId);
    raw32(p, 0x12345678u);
  });
  auto refuse = controlSeed(NetHost::REFUSE, 0, [](Packet& p) {
    std::string reason = "Server is full.";
    p.doCString(reason, -1);
  });
  auto disconnect = controlSeed(NetHost::DISCONNECT, 0, [](Packet& p) { raw32(p, kFirstNodeId); });
  std::vector<uint8_t> server{0}, client{1};
  appendFrame(server, connect);
  appendFrame(server, sequencedSeed(kGivenId, 1, false, 0, 3));
  appendFrame(server, sequencedSeed(kFirstNodeId, 3, false, 0, 2));
  appendFrame(server, sequencedSeed(kFirstNodeId, 2, true, 1, 5));
  appendFrame(server, disconnect);
  writeSeed(folder, "server", server);
  // All three ask before any has sent a datagram; then each sends its first.
  std::vector<uint8_t> overlap{0};
  for (uint8_t from = 0; from < 3; ++from) {
    connect[0] = from;
    appendFrame(overlap, connect);
  }
  for (uint8_t from = 0; from < 3; ++from) {
    std::vector<uint8_t> first = sequencedSeed(kGivenId, 1, false, 0, 1);
    first[0] = from;
    appendFrame(overlap, first);
  }
  writeSeed(folder, "overlap", overlap);
  // On a LAN server, a search's probe, its sequences starting high, and the datagram after it.
  std::vector<uint8_t> probe{2};
  connect[0] = 0;
  appendFrame(probe, connect);
  appendFrame(probe, sequencedSeed(kGivenId, NetHost::PROBE_START_LOW + 7, false, 0, 0));
  appendFrame(probe, sequencedSeed(kFirstNodeId, NetHost::PROBE_START_LOW + 8, false, 0, 2));
  writeSeed(folder, "probe", probe);
  appendFrame(client, refuse);
  appendFrame(client, accept);
  appendFrame(client, sequencedSeed(kFirstNodeId, 1, false, 0, 0));
  appendFrame(client, sequencedSeed(kFirstNodeId, 2, true, 0, 4));
  writeSeed(folder, "client", client);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  plat::sys::setSecureRandomSeedForTests(1);  // every input draws the same node ids
  bool server = (data[0] & 1) == 0;
  FuzzHost host((data[0] & 2) ? NetHost::GAME_LAN : NetHost::GAME_LOCAL, server);
  host.connectAddress = sender(0);
  for (auto frame : fuzzFrames(data + 1, size - 1)) {
    if (frame.empty()) continue;
    const NetAddress from = sender(frame[0]);
    uint32_t id = 0;
    for (size_t i = 0; i < 4 && i + 1 < frame.size(); ++i)
      id |= static_cast<uint32_t>(frame[i + 1]) << (8 * i);
    if (server && frame.size() >= 5 && id == kGivenId) {
      const uint32_t given = host.acceptIdFor(from);
      for (size_t i = 0; i < 4; ++i) frame[i + 1] = static_cast<uint8_t>(given >> (8 * i));
    }
    auto datagram = Packet::forReading(frame.data() + 1, static_cast<int>(frame.size() - 1));
    datagram->sourceAddress = from;
    host.take(*datagram);
    if (host.getNodeCount() > host.maxNodeCount) __builtin_trap();
  }
  host.service();
  if (host.getNodeCount() > host.maxNodeCount) __builtin_trap();
  return 0;
}
