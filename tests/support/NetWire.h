// Datagrams of the transport written field by field, as a peer would send them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Crc32.h"
#include "engine/core/GameVersion.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetHost.h"
#include "engine/net/Packet.h"

inline void raw32(Packet& p, uint32_t v) {
  Raw32 r{v};
  rpcwire::wire(p, r);
}

// A sequenced datagram of one fragment, with a resend request when `request` is above 0 and a
// wrong CRC when `corrupt` is set.
inline std::unique_ptr<Packet> sequencedDatagram(uint32_t from, int32_t sequence, uint32_t ack,
                                                 const std::vector<uint8_t>& fragment, bool more = false,
                                                 uint32_t request = 0, bool corrupt = false) {
  auto d = std::make_unique<Packet>(2048);
  Packet& p = *d;
  raw32(p, from);
  p.sequence = sequence;
  p.moreFragments = more;
  p.doHeader();
  p.doUInt(ack);
  if (request > 0) {
    uint8_t zero = 0;
    p.doBit(zero, 0);
    p.doUInt(request);
  }
  uint8_t one = 1;
  p.doBit(one, 0);
  auto length = static_cast<uint32_t>(fragment.size());
  p.doUInt(length);
  raw32(p, calcCRC32(fragment.data(), static_cast<int>(fragment.size())) ^ (corrupt ? 1u : 0u));
  std::vector<uint8_t> copy = fragment;
  if (!copy.empty()) p.doBytes(copy.data(), static_cast<int>(copy.size()));
  return d;
}

// A first datagram as a stranger makes a search's probe: the id its ACCEPT gave, a sequence high
// above a newcomer's window, ack 0 and nothing after them.
inline std::unique_ptr<Packet> probeDatagram(uint32_t givenId, int32_t sequence) {
  auto d = std::make_unique<Packet>(64);
  raw32(*d, givenId);
  d->sequence = sequence;
  d->doHeader();
  uint32_t ack = 0;
  d->doUInt(ack);
  return d;
}

// The version this game says it is.
inline double gameVersionNumber() {
  return std::strtod(GAME_VERSION, nullptr);
}

// A control datagram's opening: the control id and the type; what follows is the caller's.
inline std::unique_ptr<Packet> controlDatagram(uint32_t type, int capacity = 1024) {
  auto p = std::make_unique<Packet>(capacity);
  raw32(*p, NetHost::CONTROL_ID);
  raw32(*p, type);
  return p;
}

inline std::unique_ptr<Packet> connectDatagram(const std::string& player = "Ann",
                                               double version = gameVersionNumber(),
                                               std::string game = "VQ4Yorn") {
  std::unique_ptr<Packet> p = controlDatagram(NetHost::CONNECT);
  p->doCString(game, -1);
  p->doDoubleAsFloat(version);
  std::string name = player;
  p->doCString(name, -1);
  return p;
}

// An ACCEPT of the game's name: the server's id, then the id it gives the client.
inline std::unique_ptr<Packet> acceptDatagram(uint32_t serverId, uint32_t givenId,
                                              double version = gameVersionNumber()) {
  std::unique_ptr<Packet> p = controlDatagram(NetHost::ACCEPT);
  std::string game = "VQ4Yorn";
  p->doCString(game, -1);
  p->doDoubleAsFloat(version);
  raw32(*p, serverId);
  raw32(*p, givenId);
  return p;
}
