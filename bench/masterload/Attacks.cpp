// Strangers who cannot read what is sent to their address (forged sources) against the master
// server program, on loopback: each forged player is a socket of its own on an address of
// 127.98.0.0/16 that sends and never reads. One line per attack, each against a program started
// afresh:
// - forged waiting players (8 from one address, 200 from 200), then two honest players who read
//   their replies: whom each honest player is matched with;
// - forged running games with room that send the probe a host sends, then the two honest players;
// - 4,200 forged players from 525 addresses, then an honest player: whether it is listed;
// - a player at one address that reads its replies and registers and unregisters its eight
//   sockets as fast as it can for 10 s: how fast the log grows.
//   vq4_master_attacks --server PATH
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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
// reply (when the program gives one) and heartbeats every second while it waits.
struct Honest {
  explicit Honest(uint32_t ip) : socket(ip) {}
  Socket socket;
  Beat beat;
  std::string outcome = "not matched";
  bool matched = false;
  double nextBeat = 0.0;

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
    if (r.type == 3) {
      outcome = std::string(r.youHost ? "hosts " : "joins ") + dotted(ntohl(r.peerIp), r.peerPort);
      matched = true;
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
  return 0;
}
