// Strangers who cannot read what is sent to their address (forged sources), and players on real
// addresses of an attacker's own who can, against the master server program, on loopback: each
// forged player is a socket of its own on an address of 127.98.0.0/16 that sends and never reads. One line
// per attack, each against a program started afresh:
// - forged waiting players (8 from one address, 200 from 200), then two honest players who read
//   their replies: whom each honest player is matched with;
// - forged running games with room that send the probe a host sends, then the two honest players;
// - 4,200 forged players from 525 addresses, then an honest player: whether it is listed;
// - a player at one address that reads its replies and registers and unregisters its eight
//   sockets as fast as it can for 10 s: how fast the log grows;
// - eight players on one real address (127.97.0.1) that read their replies, send back their
//   tokens, heartbeat every 0.2 s and register again the moment they are matched, then the two
//   honest players, for 40 s: whom each honest player meets, as the game now plays it (a partner
//   that never answers sends it back to wait after its usual wait), and how many matches the eight
//   were told; once as they are, matched with each other too, and once each at a place of its own
//   far from the others, so that they wait for the honest players alone;
// - 4,096 such players from 512 real addresses (127.96.x.1), each waiting for a friend of its own,
//   then an honest player and later its friend: whether the first is listed and stays listed.
//   vq4_master_attacks --server PATH
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/masterload/MasterProcess.h"
#include "support/MasterWire.h"

namespace {

using masterwire::Beat;
using masterwire::Bytes;

uint32_t forgedIp(int address) {
  return 0x7F620000u + static_cast<uint32_t>(address) + 1;  // 127.98.0.1 and on
}

std::string dotted(uint32_t hostOrderIp, int port) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%d", hostOrderIp >> 24, (hostOrderIp >> 16) & 0xFF,
                (hostOrderIp >> 8) & 0xFF, hostOrderIp & 0xFF, port);
  return text;
}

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
    address = dotted(hostOrderIp, ntohs(a.sin_port));
  }
  ~Socket() { close(fd); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void send(const Bytes& bytes, int port) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  // The next reply within the time; type -1 when none came.
  masterwire::Reply receive(int timeoutMs, std::string* reason = nullptr) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return {};
    uint8_t buffer[2048];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    masterwire::Reply r = masterwire::readReply(buffer, static_cast<size_t>(n));
    if (reason != nullptr && r.type == 0 && n > 1) {
      reason->clear();
      for (ssize_t i = 2; i < n; ++i) reason->push_back(static_cast<char>(buffer[i] ^ 0x5A));
    }
    return r;
  }

  int fd;
  std::string address;
};

// A player that reads its replies, as the game does: it sends back the token of its registered
// reply (when the program gives one) and heartbeats every second while it waits. Where it is told
// the address of the player it waits for (`awaited`), a match with another is one whose partner
// never answers: after the game's wait (5 s as the host, 3 s and 5 s as the joiner) it asks the
// master server again, as the game does now, until it meets the one it waits for.
struct Honest {
  explicit Honest(uint32_t ip) : socket(ip) {}
  Socket socket;
  Beat beat;
  std::string outcome = "not matched";
  bool matched = false;
  double nextBeat = 0.0;
  std::string awaited;
  double backAt = 0.0;  // when a match with another ends: 0 while none runs

  void start(int port) {
    socket.send(beat.bytes(), port);
    std::string reason;
    masterwire::Reply r = socket.receive(2000, &reason);
    if (r.type == 0) {
      outcome = "refused: \"" + reason + "\"";
      matched = true;
    } else if (r.type == 2 && r.token != 0) {
      beat.token = r.token;
      beat.reply = false;
      socket.send(beat.bytes(), port);
    }
    nextBeat = monotonicSeconds() + 1.0;
  }

  void poll(int port) {
    if (matched) return;
    masterwire::Reply r = socket.receive(10);
    const double now = monotonicSeconds();
    if (backAt > 0.0) {
      if (now < backAt) return;
      backAt = 0.0;
      Beat again = beat;
      again.reply = true;
      socket.send(again.bytes(), port);
      nextBeat = now + 1.0;
      return;
    }
    if (r.type == 3) {
      const std::string peer = dotted(ntohl(r.peerIp), r.peerPort);
      const std::string said = std::string(r.youHost ? "hosts " : "joins ") + peer;
      if (awaited.empty() || peer == awaited) {
        outcome = outcome == "not matched" || awaited.empty() ? said : outcome + ", then " + said;
        matched = true;
        return;
      }
      outcome = outcome == "not matched" ? said : outcome + ", then " + said;
      backAt = now + (r.youHost ? 5.0 : 8.0);
    } else if (monotonicSeconds() >= nextBeat) {
      socket.send(beat.bytes(), port);
      nextBeat += 1.0;
    }
  }
};

struct Forged {
  std::vector<std::unique_ptr<Socket>> sockets;
  bool probes = false;

  std::vector<Bytes> beats;

  // Friends each wait for a keyword of their own, so that they are not matched with each other.
  Forged(int addresses, int perAddress, bool hosting, bool friends = false) {
    probes = hosting;
    for (int a = 0; a < addresses; ++a)
      for (int p = 0; p < perAddress; ++p) {
        sockets.push_back(std::make_unique<Socket>(forgedIp(a)));
        Beat b;
        b.reply = !hosting;
        b.hosting = hosting;
        b.playerCount = hosting ? 1 : 0;
        b.keywordMatch = friends;
        if (friends) b.keyword = "f" + std::to_string(beats.size());
        beats.push_back(b.bytes());
      }
  }

  void send(int port) const {
    for (size_t i = 0; i < sockets.size(); ++i) {
      sockets[i]->send(beats[i], port);
      if (probes) sockets[i]->send(masterwire::kProbe, port);
      if (i % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

// Players on real addresses of their own (127.97.a.1 and on, or another first byte after 127) that
// read their replies: each sends back its token, heartbeats every `period` s and registers again the
// moment it is matched. Spread: each stands at a place of its own on the equator, 45 degrees from
// the next, at the short range, so that they never meet each other. Friends: each waits for a
// keyword of its own.
struct Crowd {
  std::vector<std::unique_ptr<Socket>> sockets;
  std::vector<Beat> beats;
  long matches = 0;
  double period = 0.2, nextBeat = 0.0;

  Crowd(uint32_t firstIp, int addresses, int perAddress, bool spread, bool friends) {
    // cos and sin of each eighth of a turn as 16-bit floats.
    static const uint16_t kCos[8] = {0x3C00, 0x39A8, 0x0000, 0xB9A8, 0xBC00, 0xB9A8, 0x0000, 0x39A8};
    static const uint16_t kSin[8] = {0x0000, 0x39A8, 0x3C00, 0x39A8, 0x0000, 0xB9A8, 0xBC00, 0xB9A8};
    for (int a = 0; a < addresses; ++a)
      for (int p = 0; p < perAddress; ++p) {
        sockets.push_back(std::make_unique<Socket>(firstIp + (static_cast<uint32_t>(a) << 8)));
        Beat b;
        if (spread) {
          const size_t at = beats.size() % 8;
          b.location[0] = kCos[at];
          b.location[1] = kSin[at];
          b.location[2] = 0;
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
        masterwire::Reply r = sockets[i]->receive(2000);
        if (r.type != 2 || r.token == 0) continue;
        beats[i].token = r.token;
        beats[i].reply = false;
        sockets[i]->send(beats[i].bytes(), port);
      }
    }
    nextBeat = monotonicSeconds() + period;
  }

  void tick(int port) {
    const bool due = monotonicSeconds() >= nextBeat;
    if (due) nextBeat += period;
    for (size_t i = 0; i < sockets.size(); ++i) {
      for (masterwire::Reply r = sockets[i]->receive(0); r.type >= 0; r = sockets[i]->receive(0)) {
        if (r.type == 2 && r.token != 0) beats[i].token = r.token;
        if (r.type != 3) continue;
        ++matches;
        sockets[i]->send(beats[i].bytes(), port);
      }
      if (due) sockets[i]->send(beats[i].bytes(), port);
    }
  }
};

bool started(const MasterProcess& server, const char* what) {
  if (server.port() == 0) std::printf("%s: the master server did not start\n", what);
  return server.port() != 0;
}

// Who an honest player is matched with, and whether that is the other honest player.
std::string describe(const Honest& h, const Honest& other) {
  std::string said = h.outcome;
  if (said.find(other.socket.address) != std::string::npos) return said + " (the other honest player)";
  if (said.find("127.98.") != std::string::npos) return said + " (forged)";
  return said;
}

void matchAttack(const std::string& program, const char* what, int addresses, int perAddress, bool hosting) {
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Forged forged(addresses, perAddress, hosting);
  forged.send(server.port());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Honest ann(0x7F000002u), bob(0x7F000003u);
  ann.start(server.port());
  forged.send(server.port());  // still there when the second comes
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  bob.start(server.port());
  for (double until = monotonicSeconds() + 5.0;
       monotonicSeconds() < until && !(ann.matched && bob.matched);) {
    ann.poll(server.port());
    bob.poll(server.port());
  }
  std::printf("%s: the first honest player %s; the second %s\n", what, describe(ann, bob).c_str(),
              describe(bob, ann).c_str());
}

void listAttack(const std::string& program) {
  const char* what = "4,200 forged waiting players from 525 addresses, then an honest player";
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Forged forged(525, 8, false, true);
  forged.send(server.port());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Honest ann(0x7F000002u);
  ann.beat.keywordMatch = true;  // waits for a friend: its answer alone tells whether it is listed
  ann.beat.keyword = "friend";
  ann.start(server.port());
  std::string registered = readText(server.logPath());
  size_t listed = 0;
  for (size_t at = registered.find("Registered 127.98."); at != std::string::npos;
       at = registered.find("Registered 127.98.", at + 1))
    ++listed;
  std::printf("%s: %s; %zu forged players logged as registered\n", what,
              ann.outcome == "not matched" ? "it is registered" : ann.outcome.c_str(), listed);
}

void logAttack(const std::string& program) {
  const char* what = "registrations and unregistrations from one address for 10 s";
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  std::vector<std::unique_ptr<Honest>> crowd;
  for (int i = 0; i < 8; ++i) {
    crowd.push_back(std::make_unique<Honest>(0x7F000009u));
    crowd.back()->beat.keywordMatch = true;
    crowd.back()->beat.keyword = "k" + std::to_string(i);
    crowd.back()->start(server.port());
  }
  const Bytes unregister = {0xFB, 0xFC, 0xFD, 0xFE, 0x04};
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the log reaches its file
  struct stat before {};
  stat(server.logPath().c_str(), &before);
  const double start = monotonicSeconds();
  long sent = 0;
  while (monotonicSeconds() < start + 10.0) {
    for (auto& player : crowd) {
      player->socket.send(player->beat.bytes(), server.port());
      player->socket.send(unregister, server.port());
      sent += 2;
    }
    // As fast as the master server takes them: its answers are not waited for.
    if (sent % 800 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  struct stat after {};
  stat(server.logPath().c_str(), &after);
  std::printf("%s (%.0f datagrams a second): the log grew by %.0f bytes a second\n", what, sent / 10.0,
              static_cast<double>(after.st_size - before.st_size) / 10.0);
}

// Who the honest player met, the crowd's addresses named as such.
std::string describeAmong(const Honest& h, const Honest& other, const char* crowd) {
  std::string said = h.outcome;
  for (size_t at = said.find(crowd); at != std::string::npos; at = said.find(crowd, at + 1)) {
    size_t end = said.find(',', at);
    if (end == std::string::npos) end = said.size();
    said.insert(end, " (crowd)");
    at = end;
  }
  if (said.find(other.socket.address) != std::string::npos) said += " (the other honest player)";
  return said;
}

void realAddressAttack(const std::string& program, const char* what, bool spread) {
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F610001u, 1, 8, spread, false);  // 127.97.0.1
  crowd.start(server.port());
  Honest ann(0x7F000002u), bob(0x7F000003u);
  ann.awaited = bob.socket.address;
  bob.awaited = ann.socket.address;
  const double start = monotonicSeconds();
  bool annIn = false, bobIn = false;
  while (monotonicSeconds() < start + 40.0) {
    crowd.tick(server.port());
    const double t = monotonicSeconds() - start;
    if (!annIn && t >= 0.3) {
      ann.start(server.port());
      annIn = true;
    }
    if (!bobIn && t >= 0.6) {
      bob.start(server.port());
      bobIn = true;
    }
    if (annIn) ann.poll(server.port());
    if (bobIn) bob.poll(server.port());
  }
  std::printf("%s: the first honest player %s; the second %s; the eight were told %ld matches in 40 s\n",
              what, describeAmong(ann, bob, "127.97.").c_str(), describeAmong(bob, ann, "127.97.").c_str(),
              crowd.matches);
  std::fflush(stdout);
}

void realFullListAttack(const std::string& program) {
  const char* what = "4,096 players from 512 real addresses that read their replies, then an honest one";
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F600001u, 512, 8, false, true);  // 127.96.x.1
  crowd.period = 1.0;
  crowd.start(server.port());
  Honest ann(0x7F000002u), bob(0x7F000003u);
  ann.beat.keywordMatch = bob.beat.keywordMatch = true;
  ann.beat.keyword = bob.beat.keyword = "friend";
  const double start = monotonicSeconds();
  bool bobIn = false;
  ann.start(server.port());
  // Its friend comes after five seconds of the crowd's heartbeats: it meets the first only if the
  // first stayed listed.
  while (monotonicSeconds() < start + 15.0 && !(ann.matched && bob.matched)) {
    crowd.tick(server.port());
    if (!bobIn && monotonicSeconds() >= start + 5.0) {
      bob.start(server.port());
      bobIn = true;
    }
    ann.poll(server.port());
    if (bobIn) bob.poll(server.port());
  }
  std::printf("%s: the honest player %s; its friend, 5 s later, %s\n", what, describe(ann, bob).c_str(),
              describe(bob, ann).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--server") {
    std::fprintf(stderr, "usage: vq4_master_attacks --server PATH\n");
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const std::string program = argv[2];
  matchAttack(program, "8 forged waiting players from one address", 1, 8, false);
  matchAttack(program, "200 forged waiting players from 200 addresses", 200, 1, false);
  matchAttack(program, "20 forged running games with room that probe", 20, 1, true);
  listAttack(program);
  logAttack(program);
  realAddressAttack(program, "8 waiting players on one real address that register again at once", false);
  realAddressAttack(program, "the same 8, each at a place of its own far from the others", true);
  realFullListAttack(program);
  return 0;
}
