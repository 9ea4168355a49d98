// Datagrams to and from the master server byte by byte, as the game's writer lays them out, for
// programs that speak to the master server program without the engine: heartbeats of any content,
// and what a reply says. A player that reads its replies sends the token of its registered reply
// back in its heartbeats; one that never reads them (a forged source) cannot.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameVersion.h"

namespace masterwire {

using Bytes = std::vector<uint8_t>;

// A string: its length, then its bytes each masked as the game masks them.
inline Bytes text(const std::string& s) {
  Bytes b{static_cast<uint8_t>(s.size())};
  for (char c : s) b.push_back(static_cast<uint8_t>(c) ^ 0x5A);
  return b;
}

// Versions as 4-byte floats: before no-show reports, and the first with them.
constexpr uint32_t kVersion321 = 0x404D70A4;
constexpr uint32_t kVersion322 = 0x404E147B;

// This game's version as a 4-byte float: the players of one version meet.
inline uint32_t gameVersionBits() {
  const auto version = static_cast<float>(std::strtod(GAME_VERSION, nullptr));
  uint32_t bits = 0;
  std::memcpy(&bits, &version, sizeof bits);
  return bits;
}

struct Beat {
  bool hosting = false, reply = true, keywordMatch = false;
  std::string name = "VQ4Yorn", keyword;  // each shorter than 128 bytes
  uint32_t versionBits = kVersion321;
  uint16_t location[3] = {0, 0, 0xBC00};               // 16-bit floats: (0, 0, -1), never chosen
  uint8_t range = 2, playerCount = 0, maxPlayers = 4;  // one byte each: below 64
  uint64_t token = 0;                                  // 0: none, and none is written
  // The partner that never answered, after the token: its four address bytes as they lie in
  // memory and its port; none when the port is 0.
  uint32_t noShowIp = 0;
  uint16_t noShowPort = 0;

  Bytes bytes() const {
    Bytes b = {0xFB, 0xFC, 0xFD,
               0xFE, 0x01, static_cast<uint8_t>((hosting ? 1 : 0) | (reply ? 2 : 0) | (keywordMatch ? 4 : 0)),
               0x00};
    Bytes n = text(name);
    b.insert(b.end(), n.begin(), n.end());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(versionBits >> (8 * i)));
    for (uint16_t h : location)
      b.insert(b.end(), {static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8)});
    b.insert(b.end(), {range, playerCount, maxPlayers});
    Bytes k = text(keyword);
    b.insert(b.end(), k.begin(), k.end());
    if (token != 0)
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(token >> (8 * i)));
    if (token != 0 && noShowPort != 0) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(noShowIp >> (8 * i)));
      b.insert(b.end(), {static_cast<uint8_t>(noShowPort & 0xFF), static_cast<uint8_t>(noShowPort >> 8)});
    }
    return b;
  }
};

inline const Bytes kProbe = {0xFB, 0xFC, 0xFD, 0xFE};

// What a reply of the master server says: its type (0 error, 2 registered, 3 match); for a
// registered reply its token (0 when it gives none) and whether no-shows may be reported; for a
// match whether the receiver hosts and the peer's address (its four bytes, as they lie in memory,
// and its port).
struct Reply {
  int type = -1;
  uint64_t token = 0;
  bool takesReports = false;
  bool youHost = false;
  uint32_t peerIp = 0;
  uint16_t peerPort = 0;
};

inline Reply readReply(const uint8_t* d, size_t n) {
  Reply r;
  if (n == 0) return r;
  r.type = d[0];
  if (r.type == 2 && (n == 13 || n == 14))
    for (int i = 0; i < 8; ++i) r.token |= static_cast<uint64_t>(d[5 + i]) << (8 * i);
  r.takesReports = r.type == 2 && n == 14 && d[13] == 1;
  if (r.type == 3 && n >= 8) {
    r.youHost = (d[1] & 1) != 0;
    r.peerIp = static_cast<uint32_t>(d[2]) | static_cast<uint32_t>(d[3]) << 8 |
               static_cast<uint32_t>(d[4]) << 16 | static_cast<uint32_t>(d[5]) << 24;
    r.peerPort = static_cast<uint16_t>(d[6] | d[7] << 8);
  }
  return r;
}

}  // namespace masterwire
