// Players of an attacker's own against the master server program, on addresses of loopback: each a
// UDP socket of its own that reads its replies, sends back the token of its registered reply,
// heartbeats every `period` s, registers again the moment it is matched and never answers the
// partner it is matched with; where asked, naming that partner as the one that never answered, or
// from a fresh port of its address. For the tests and the benches that play them beside honest
// players.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/MasterWire.h"

namespace masterwire {

inline double monotonicNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

inline std::string dotted(uint32_t hostOrderIp, int port) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%d", hostOrderIp >> 24, (hostOrderIp >> 16) & 0xFF,
                (hostOrderIp >> 8) & 0xFF, hostOrderIp & 0xFF, port);
  return text;
}

// A 16-bit float of a value from -1 to 1, as the wire carries a location; tiny values are 0.
inline uint16_t half(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  if (exponent <= 0) return sign;
  return static_cast<uint16_t>(sign | (exponent << 10) | ((bits >> 13) & 0x3FF));
}

// A UDP socket on a loopback address that sends to the master server on 127.0.0.1.
class Socket {
 public:
  explicit Socket(uint32_t hostOrderIp) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(hostOrderIp);
    socklen_t length = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      std::perror("socket");
      std::exit(3);
    }
    ip = hostOrderIp;
    port = ntohs(a.sin_port);
    address = dotted(hostOrderIp, port);
  }
  ~Socket() { close(fd); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void send(const Bytes& bytes, int toPort) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(toPort));
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  // The next reply within the time; type -1 when none came. An error's reason, when asked for.
  Reply receive(int timeoutMs, std::string* reason = nullptr) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return {};
    uint8_t buffer[2048];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    Reply r = readReply(buffer, static_cast<size_t>(n));
    if (reason != nullptr && r.type == 0 && n > 1) {
      reason->clear();
      for (ssize_t i = 2; i < n; ++i) reason->push_back(static_cast<char>(buffer[i] ^ 0x5A));
    }
    return r;
  }

  int fd;
  uint32_t ip = 0;  // host order
  int port = 0;
  std::string address;  // "a.b.c.d:port"
};

// The attacker's players: `perAddress` on each of `addresses` addresses, the first `firstIp`, the
// next 256 on (127.97.0.1, 127.97.1.1, ...). Spread: each stands at a point of its own, thousands
// of km from every other (a Fibonacci lattice of the globe), at the short range, so that they
// never meet each other and wait for players without a place alone. Friends: each waits for a
// keyword of its own.
struct Crowd {
  std::vector<std::unique_ptr<Socket>> sockets;
  std::vector<Beat> beats;
  long matches = 0;
  double period = 0.2, nextBeat = 0.0;
  // The heartbeat at a match names the partner as the one that never answered.
  bool namesPartner = false;
  // At a match the player's socket goes silent, and one on a fresh port of its address registers.
  bool freshPorts = false;

  Crowd(uint32_t firstIp, int addresses, int perAddress, bool spread, bool friends,
        uint32_t versionBits = kVersion321) {
    const int count = addresses * perAddress;
    for (int a = 0; a < addresses; ++a)
      for (int p = 0; p < perAddress; ++p) {
        sockets.push_back(std::make_unique<Socket>(firstIp + (static_cast<uint32_t>(a) << 8)));
        Beat b;
        b.versionBits = versionBits;
        if (spread) {
          const double i = static_cast<double>(beats.size()) + 0.5;
          const double z = 1.0 - 2.0 * i / count, r = std::sqrt(1.0 - z * z);
          const double turn = M_PI * (3.0 - std::sqrt(5.0)) * i;
          b.location[0] = half(static_cast<float>(r * std::cos(turn)));
          b.location[1] = half(static_cast<float>(r * std::sin(turn)));
          b.location[2] = half(static_cast<float>(z));
          b.range = 0;
        }
        b.keywordMatch = friends;
        if (friends) b.keyword = "c" + std::to_string(beats.size());
        beats.push_back(b);
      }
  }

  // Each registers and sends back its token, a few hundred at a time.
  void start(int port) {
    for (size_t from = 0; from < sockets.size(); from += 256) {
      const size_t to = std::min(sockets.size(), from + 256);
      for (size_t i = from; i < to; ++i) sockets[i]->send(beats[i].bytes(), port);
      for (size_t i = from; i < to; ++i) {
        Reply r = sockets[i]->receive(2000);
        if (r.type != 2 || r.token == 0) continue;
        beats[i].token = r.token;
        beats[i].reply = false;
        sockets[i]->send(beats[i].bytes(), port);
      }
    }
    nextBeat = monotonicNow() + period;
  }

  // What came for each, answered: a new token kept, a match heartbeated at once; and the heartbeats
  // when they are due.
  void tick(int port) {
    const bool due = monotonicNow() >= nextBeat;
    if (due) nextBeat += period;
    for (size_t i = 0; i < sockets.size(); ++i) {
      for (Reply r = sockets[i]->receive(0); r.type >= 0; r = sockets[i]->receive(0)) {
        if (r.type == 2 && r.token != 0 && beats[i].token != r.token) {
          const bool fresh = beats[i].token == 0;
          beats[i].token = r.token;
          beats[i].reply = false;
          if (fresh) sockets[i]->send(beats[i].bytes(), port);
        }
        if (r.type != 3) continue;
        ++matches;
        if (freshPorts) {
          sockets[i] = std::make_unique<Socket>(sockets[i]->ip);
          beats[i].token = 0;
          beats[i].reply = true;
          sockets[i]->send(beats[i].bytes(), port);
          break;
        }
        Beat again = beats[i];
        if (namesPartner) {
          again.noShowIp = r.peerIp;
          again.noShowPort = r.peerPort;
        }
        sockets[i]->send(again.bytes(), port);
      }
      if (due) sockets[i]->send(beats[i].bytes(), port);
    }
  }
};

}  // namespace masterwire
