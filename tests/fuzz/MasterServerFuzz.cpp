// The master server on any stream of datagrams. Each record of the input is one datagram: a byte
// that picks the sender (four players and the wildcard address) and how far the clock moves, a
// length byte, then the datagram. A heartbeat or an unregistration that carries the token 1 is
// sent with the token that its sender was last given instead, as a player that reads its replies
// sends it; no other can be guessed (a report of a partner that never answered follows it unchanged).
// Whatever it is sent, the server's replies read as well-formed replies to
// a player that spoke to it, it lists only players that it gave a token, its list stays within its capacity,
// and what its reader takes writes back to a datagram that reads the same.
#include <cstdlib>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "support/MasterWire.h"
#include "tools/masterserver/MasterServer.h"

using Protocol = MasterServerProtocol;

namespace {

constexpr int kSenders = 4;

NetAddress sender(int n) {
  if (n == kSenders) return NetAddress();
  return NetAddress(0x0100000A + (static_cast<uint32_t>(n + 1) << 24), 20000 + n);
}

int senderIndex(const NetAddress& a) {
  for (int n = 0; n < kSenders; ++n)
    if (a == sender(n)) return n;
  return -1;
}

void checkRoundTrip(Packet& datagram) {
  Protocol::Request request;
  if (!Protocol::readRequest(datagram, &request)) {
    if (request.type != -1) std::abort();
    return;
  }
  Packet out(Protocol::PACKET_CAPACITY);
  if (request.type == Protocol::TYPE_UNREGISTER) {
    Protocol::writeUnregister(out, request.token);
  } else {
    Protocol::Heartbeat copy = request.heartbeat;
    Protocol::writeHeartbeat(out, copy);
  }
  auto again = Packet::forReading(out.getBuffer(), out.getLength());
  Protocol::Request back;
  const Protocol::Heartbeat& a = request.heartbeat;
  const Protocol::Heartbeat& b = back.heartbeat;
  if (!Protocol::readRequest(*again, &back) || back.type != request.type ||
      a.hostingInGame != b.hostingInGame || a.replyRequested != b.replyRequested ||
      a.language != b.language || a.gameName != b.gameName || a.gameVersion != b.gameVersion ||
      a.keywordMatch != b.keywordMatch || a.searchRange != b.searchRange || a.playerCount != b.playerCount ||
      a.maxPlayers != b.maxPlayers || a.keyword != b.keyword || a.token != b.token ||
      !(a.noShow == b.noShow) || request.token != back.token)
    std::abort();
}

// The datagram as its sender sends it: a heartbeat or an unregistration with the token 1 gets the
// sender's own.
std::vector<uint8_t> asSent(const uint8_t* data, size_t length, uint64_t given) {
  std::vector<uint8_t> bytes(data, data + length);
  auto in = Packet::forReading(data, static_cast<int>(length));
  Protocol::Request request;
  if (given == 0 || !Protocol::readRequest(*in, &request)) return bytes;
  const bool heartbeat = request.type == Protocol::TYPE_HEARTBEAT;
  uint64_t& token = heartbeat ? request.heartbeat.token : request.token;
  if (token != 1) return bytes;
  token = given;
  Packet out(Protocol::PACKET_CAPACITY);
  if (heartbeat)
    Protocol::writeHeartbeat(out, request.heartbeat);
  else
    Protocol::writeUnregister(out, token);
  return std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getLength());
}

struct Record {
  uint8_t pick;
  std::vector<uint8_t> datagram;
};

// Seeds are written without the engine: byte by byte.
masterwire::Bytes beat(bool replyRequested, uint64_t token, bool hosting = false,
                       uint32_t version = masterwire::kVersion321) {
  masterwire::Beat b;
  b.versionBits = version;
  b.hosting = hosting;
  b.playerCount = hosting ? 1 : 0;
  b.reply = replyRequested && !hosting;
  b.token = token;
  return b.bytes();
}

std::vector<uint8_t> input(const std::vector<Record>& records) {
  std::vector<uint8_t> bytes;
  for (const Record& r : records) {
    bytes.push_back(r.pick);
    bytes.push_back(static_cast<uint8_t>(r.datagram.size()));
    bytes.insert(bytes.end(), r.datagram.begin(), r.datagram.end());
  }
  return bytes;
}

void writeSeeds(const std::string& folder) {
  const uint8_t second = 2 << 3;  // the clock one second on
  // Two waiting players, each answered with its token, which it sends back: they meet.
  writeSeed(
      folder, "two-waiting",
      input({{0, beat(true, 0)}, {1, beat(true, 0)}, {0, beat(false, 1)}, {second | 1, beat(false, 1)}}));
  // Two waiting players of the version that reports meet; the joiner says that the host never
  // answered, and so, later, does the host of the joiner.
  const uint32_t reports = masterwire::kVersion322;
  masterwire::Beat namesHost;
  namesHost.versionBits = reports;
  namesHost.token = 1;
  namesHost.noShowIp = 0x0100000A;  // sender 0: 10.0.0.1:20000
  namesHost.noShowPort = 20000;
  masterwire::Beat namesJoiner = namesHost;
  namesJoiner.noShowIp = 0x0200000A;  // sender 1: 10.0.0.2:20001
  namesJoiner.noShowPort = 20001;
  writeSeed(folder, "no-show",
            input({{0, beat(true, 0, false, reports)},
                   {0, beat(false, 1, false, reports)},
                   {1, beat(true, 0, false, reports)},
                   {second | 1, beat(false, 1, false, reports)},
                   {second | 1, namesHost.bytes()},
                   {second | 0, namesJoiner.bytes()}}));
  // A running game shows its token; a waiting player joins it; then silence.
  writeSeed(folder, "running-game",
            input({{0, beat(false, 0, true)},
                   {0, beat(false, 1, true)},
                   {1, beat(true, 0)},
                   {1, beat(false, 1)},
                   {31 << 3 | 4, {}},
                   {31 << 3 | 4, {}}}));
  // Friends by keyword; one leaves, with its token.
  masterwire::Beat friends;
  friends.reply = false;
  friends.keywordMatch = true;
  friends.keyword = "Frogs";
  friends.token = 1;
  masterwire::Beat other = friends;
  other.keyword = "toads";
  const masterwire::Bytes unregister = {0xFB, 0xFC, 0xFD, 0xFE, 0x04, 1, 0, 0, 0, 0, 0, 0, 0};
  writeSeed(folder, "keywords",
            input({{0, beat(true, 0)},
                   {0, friends.bytes()},
                   {1, beat(true, 0)},
                   {1, other.bytes()},
                   {0, unregister},
                   {2, beat(true, 0)},
                   {2, friends.bytes()}}));
  // A game too old, one from nowhere, a full list, heartbeats that never show a token.
  masterwire::Beat old;
  old.versionBits = 0x404CCCCD;  // 3.2
  std::vector<Record> refusals = {{0, old.bytes()}, {4, beat(true, 0)}};
  for (uint8_t n = 0; n < 4; ++n) {
    refusals.push_back({n, beat(true, 0)});
    refusals.push_back({n, beat(false, n == 3 ? 0 : 1, n == 2)});
  }
  writeSeed(folder, "refusals", input(refusals));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MasterServer::Options options;
  options.interval = 5.0;
  options.expiry = 20.0;
  options.maxPlayersListed = 3;
  uint64_t given[kSenders] = {};
  MasterServer server(options, [&given](Packet& datagram, const NetAddress& to) {
    int n = senderIndex(to);
    if (n < 0) std::abort();
    auto reply = Packet::forReading(datagram.getBuffer(), datagram.getLength());
    Protocol::Reply r;
    if (!Protocol::readReply(*reply, &r)) std::abort();
    if (r.type == Protocol::TYPE_MATCH && (senderIndex(r.match.peer) < 0 || r.match.peer == to)) std::abort();
    if (r.type == Protocol::TYPE_REGISTERED) given[n] = r.token;
  });
  double now = 0.0;
  size_t at = 0;
  while (at + 2 <= size) {
    uint8_t pick = data[at];
    size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    now += (pick >> 3) * 0.5;
    int from = (pick & 7) % (kSenders + 1);
    std::vector<uint8_t> sent = asSent(data + at, length, from < kSenders ? given[from] : 0);
    auto datagram = Packet::forReading(sent.data(), static_cast<int>(sent.size()));
    datagram->sourceAddress = sender(from);
    server.handle(*datagram, now);
    auto copy = Packet::forReading(data + at, static_cast<int>(length));
    checkRoundTrip(*copy);
    if (pick & 4) server.forgetSilent(now);
    if (server.getEntries().size() > static_cast<size_t>(options.maxPlayersListed)) std::abort();
    for (const auto& [address, player] : server.getEntries())
      if (given[senderIndex(address)] == 0) std::abort();
    at += length;
  }
  return 0;
}
