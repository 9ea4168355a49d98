/*
 * Writes the master server's datagrams and reads them back. A transfer method makes the same
 * packet calls in both directions, and the packet's isWriting flag decides whether a field is sent
 * or filled, so the order of the calls is the wire format. While reading, errors gather in the
 * packet's failed flag; readReply and readRequest test it at the end through readWhole and put the
 * defaults back when anything was wrong.
 */
#include "engine/net/MasterServerProtocol.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/net/Packet.h"

namespace {

void writeType(Packet& packet, int32_t type) {
  packet.doInt(type);
}

void writeControlBytes(Packet& packet) {
  // doBytes also fills what it is given when reading, so the constant goes in through a copy.
  uint8_t bytes[4];
  std::memcpy(bytes, MasterServerProtocol::CONTROL_BYTES, 4);
  packet.doBytes(bytes, 4);
}

// The whole datagram read, nothing failed and nothing left over.
bool readWhole(const Packet& packet) {
  return !packet.hasFailed() && packet.getPosition() == packet.getLength();
}

// 8 bytes, little-endian, when there is one: a writer leaves 0 out, a reader takes what is left of
// the datagram, and refuses a token of 0 given outright.
void doToken(Packet& packet, uint64_t& token) {
  uint8_t b[8];
  if (packet.isWriting) {
    if (token == 0) return;
    // Lowest byte first: a token of 0x0102 goes out as 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(token >> (8 * i));
    packet.doBytes(b, 8);
    return;
  }
  token = 0;
  if (packet.getPosition() >= packet.getLength()) return;
  packet.doBytes(b, 8);
  for (int i = 0; i < 8; ++i) token |= static_cast<uint64_t>(b[i]) << (8 * i);
  if (token == 0) packet.markFailed();
}

// The no-show of a heartbeat follows its token: a writer leaves the cleared address out, a reader
// takes one when anything is left after the token.
void doNoShow(Packet& packet, uint64_t token, NetAddress& noShow) {
  if (packet.isWriting) {
    if (noShow == NetAddress()) return;
    // Without a token in front, the reader would take the first bytes of the address for one.
    KIV_ASSERT_AS(token != 0, "token!=0");
    packet.doAddress(noShow);
    return;
  }
  noShow = NetAddress();
  if (packet.getPosition() >= packet.getLength()) return;
  if (token == 0) packet.markFailed();
  packet.doAddress(noShow);
}

// The text is shown in the session's message list: no control characters.
void blankControlCharacters(std::string& text) {
  // Where char is signed, bytes from 128 up would be negative without the cast and be blanked as
  // well.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
}

}  // namespace

void MasterServerProtocol::Heartbeat::transfer(Packet& packet) {
  packet.doBool(hostingInGame);
  packet.doBool(replyRequested);
  packet.doBytes(&language, 1);
  packet.doCString(gameName, MAX_GAME_NAME);
  // The float rounds: 3.21 arrives as about 3.21000004, so an exact comparison with the double
  // 3.21 does not hold.
  packet.doDoubleAsFloat(gameVersion);
  packet.doBool(keywordMatch);
  packet.doVector3(location);
  packet.doInt(searchRange);
  packet.doInt(playerCount);
  packet.doInt(maxPlayers);
  packet.doCString(keyword, MAX_KEYWORD);
  // The token and the no-show have to stay last and in this order, because the reader tells their
  // presence only by whether bytes are left.
  doToken(packet, token);
  doNoShow(packet, token, noShow);
  if (!packet.isWriting && hostingInGame && replyRequested) packet.markFailed();
}

void MasterServerProtocol::Match::transfer(Packet& packet) {
  packet.doBool(youHost);
  packet.doAddress(peer);
  packet.doVector3(peerLocation);
  // Only the reading side refuses an unreachable peer; a writer sends what it is given.
  if (!packet.isWriting && !isReachable(peer)) packet.markFailed();
}

void MasterServerProtocol::writeHeartbeat(Packet& packet, Heartbeat& heartbeat) {
  KIV_ASSERT_AS(!(heartbeat.hostingInGame && heartbeat.replyRequested), "!bReplyRequested");
  KIV_ASSERT_AS(heartbeat.gameName.size() <= MAX_GAME_NAME, "gameName.size()<=MAX_GAME_NAME");
  KIV_ASSERT_AS(heartbeat.keyword.size() <= MAX_KEYWORD, "keyword.size()<=MAX_KEYWORD");
  writeControlBytes(packet);
  writeType(packet, TYPE_HEARTBEAT);
  heartbeat.transfer(packet);
}

// With a token of 0 the datagram ends after the type.
void MasterServerProtocol::writeUnregister(Packet& packet, uint64_t token) {
  writeControlBytes(packet);
  writeType(packet, TYPE_UNREGISTER);
  doToken(packet, token);
}

// Nothing may follow the control bytes, since isProbe accepts a length of exactly 4.
void MasterServerProtocol::writeProbe(Packet& packet) {
  writeControlBytes(packet);
}

void MasterServerProtocol::writeError(Packet& packet, const std::string& reason) {
  writeType(packet, TYPE_ERROR);
  // A longer reason is cut to the limit, not refused.
  std::string text = reason.substr(0, MAX_REASON);
  packet.doCString(text, MAX_REASON);
}

void MasterServerProtocol::writeRegistered(Packet& packet, double interval, uint64_t token,
                                           bool takesReports) {
  KIV_ASSERT_AS(interval > 0.0, "interval>0");
  // A report byte without a token before it would be read as the start of a token.
  KIV_ASSERT_AS(!takesReports || token != 0, "!takesReports || token!=0");
  writeType(packet, TYPE_REGISTERED);
  packet.doDoubleAsFloat(interval);
  doToken(packet, token);
  if (!takesReports) return;
  uint8_t yes = 1;
  packet.doBytes(&yes, 1);
}

void MasterServerProtocol::writeMatch(Packet& packet, Match& match) {
  writeType(packet, TYPE_MATCH);
  match.transfer(packet);
}

bool MasterServerProtocol::readReply(Packet& packet, Reply* reply) {
  *reply = Reply();
  int32_t type = packet.getInt();
  switch (type) {
    case TYPE_ERROR:
      packet.doCString(reply->reason, MAX_REASON);
      blankControlCharacters(reply->reason);
      break;
    case TYPE_REGISTERED:
      packet.doDoubleAsFloat(reply->interval);
      // Written as a negation so that NaN is refused along with zero and negative intervals.
      if (!(reply->interval > 0.0)) packet.markFailed();
      doToken(packet, reply->token);
      if (reply->token != 0 && packet.getPosition() < packet.getLength()) {
        uint8_t takes = 0;
        packet.doBytes(&takes, 1);
        if (takes != 1) packet.markFailed();
        reply->takesReports = true;
      }
      break;
    case TYPE_MATCH:
      reply->match.transfer(packet);
      break;
    default:
      packet.markFailed();
      break;
  }
  if (!readWhole(packet)) {
    *reply = Reply();
    return false;
  }
  // Set last, so a refused datagram leaves the type at -1.
  reply->type = type;
  return true;
}

bool MasterServerProtocol::readRequest(Packet& packet, Request* request) {
  *request = Request();
  uint8_t control[4];
  packet.doBytes(control, 4);
  // Datagrams without the control bytes are turned away before their type is looked at.
  if (packet.hasFailed() || std::memcmp(control, CONTROL_BYTES, 4) != 0) return false;
  int32_t type = packet.getInt();
  if (type == TYPE_HEARTBEAT)
    request->heartbeat.transfer(packet);
  else if (type == TYPE_UNREGISTER)
    doToken(packet, request->token);
  else
    packet.markFailed();
  if (!readWhole(packet)) {
    *request = Request();
    return false;
  }
  request->type = type;
  return true;
}

// Looks at the buffer directly and does not move the reading position, so the same packet can
// still go to a reader.
bool MasterServerProtocol::isProbe(const Packet& packet) {
  return packet.getLength() == 4 && std::memcmp(packet.getBuffer(), CONTROL_BYTES, 4) == 0;
}

bool MasterServerProtocol::isReachable(const NetAddress& address) {
  uint32_t ip = address.getIP();
  return ip != 0 && ip != 0xFFFFFFFFu && address.bytes()[0] < 224 && address.getPort() != 0;
}
