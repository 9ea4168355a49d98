// The master server on any stream of datagrams. Each record of the input is one datagram: a byte
// that picks the sender (four players and the wildcard address) and how far the clock moves, a
// length byte, then the datagram. Whatever it is sent, the server's replies read as well-formed
// replies to a player that spoke to it, its list stays within its capacity, and what its reader
// takes writes back to a datagram that reads the same.
#include <cstdlib>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "tools/masterserver/MasterServer.h"

using Protocol = MasterServerProtocol;

namespace {

NetAddress sender(int n) {
  if (n == 4) return NetAddress();
  return NetAddress(0x0100000A + (static_cast<uint32_t>(n + 1) << 24), 20000 + n);
}

bool isSender(const NetAddress& a) {
  for (int n = 0; n < 4; ++n)
    if (a == sender(n)) return true;
  return false;
}

void checkRoundTrip(Packet& datagram) {
  Protocol::Request request;
  if (!Protocol::readRequest(datagram, &request)) {
    if (request.type != -1) std::abort();
    return;
  }
  Packet out(Protocol::PACKET_CAPACITY);
  if (request.type == Protocol::TYPE_UNREGISTER) {
    Protocol::writeUnregister(out);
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
      a.maxPlayers != b.maxPlayers || a.keyword != b.keyword)
    std::abort();
}

}  // namespace

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MasterServer::Options options;
  options.interval = 5.0;
  options.expiry = 20.0;
  options.minVersion = 1.0;
  options.maxPlayersListed = 3;
  MasterServer server(options, [](Packet& datagram, const NetAddress& to) {
    if (!isSender(to)) std::abort();
    auto reply = Packet::forReading(datagram.getBuffer(), datagram.getLength());
    Protocol::Reply r;
    if (!Protocol::readReply(*reply, &r)) std::abort();
    if (r.type == Protocol::TYPE_MATCH && (!isSender(r.match.peer) || r.match.peer == to)) std::abort();
  });
  double now = 0.0;
  size_t at = 0;
  while (at + 2 <= size) {
    uint8_t pick = data[at];
    size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    now += (pick >> 3) * 0.5;
    auto datagram = Packet::forReading(data + at, static_cast<int>(length));
    datagram->sourceAddress = sender((pick & 7) % 5);
    server.handle(*datagram, now);
    auto copy = Packet::forReading(data + at, static_cast<int>(length));
    checkRoundTrip(*copy);
    if (pick & 4) server.forgetSilent(now);
    if (server.getEntries().size() > static_cast<size_t>(options.maxPlayersListed)) std::abort();
    at += length;
  }
  return 0;
}
