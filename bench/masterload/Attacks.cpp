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
//   then an honest player and later its friend: whether the first is listed and stays listed;
// - 8 such players on each of 4, 8 and 20 real addresses (127.95.a.1), of the version that may
//   report a partner that never answered, each at a point of its own thousands of km from every
//   other at the short range and never answering a peer, then two honest players without a place,
//   from two addresses and once both behind one, for at most 90 s: how many of the crowd each
//   honest player met before the other, and when they met;
// - the same on 16 addresses (127.93.a.1), each naming its honest partner as the one that never
//   answered the moment it hears of the match, for at most 180 s;
// - one such player on each of 32 and 100 addresses (127.92.a.1) that registers again from a fresh
//   port the moment it is matched, for at most 180 s and 300 s;
// - with --peer and --ghost: a stranger's host on 127.0.0.2 (the --ghost program's `ghost` mode)
//   that answers its joiners' CONNECT with an ACCEPT and sends nothing more, then two headless
//   games of the --peer program (another build's, for its game's side) behind one address: what
//   each said, and when.
//   vq4_master_attacks --server PATH [--peer PATH --ghost PATH]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/masterload/MasterProcess.h"
#include "support/MasterCrowd.h"
#include "support/MasterWire.h"

namespace {

using masterwire::Beat;
using masterwire::Bytes;

using masterwire::Crowd;
using masterwire::dotted;
using masterwire::Socket;

uint32_t forgedIp(int address) {
  return 0x7F620000u + static_cast<uint32_t>(address) + 1;  // 127.98.0.1 and on
}

// A player that reads its replies, as the game does: it sends back the token of its registered
// reply (when the program gives one) and heartbeats every second while it waits. Where it is told
// the address of the player it waits for (`awaited`), a match with another is one whose partner
// never answers: after the game's wait (ContextNetManager::PARTNER_WAIT, 3 s) it asks the master
// server again, as the game does now, naming that partner when the program takes such reports,
// until it meets the one it waits for.
struct Honest {
  explicit Honest(uint32_t ip) : socket(ip) {}
  Socket socket;
  Beat beat;
  std::string outcome = "not matched";
  bool matched = false;
  double nextBeat = 0.0;
  std::string awaited;
  bool reports = false;   // the program's registered reply said it takes no-show reports
  double backAt = 0.0;    // when a match with another ends: 0 while none runs
  uint32_t missedIp = 0;  // that other, host order
  uint16_t missedPort = 0;
  int othersMet = 0;           // matches with others than the awaited
  double metAwaitedAt = -1.0;  // monotonic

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
      reports = r.takesReports;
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
      if (reports) {
        again.noShowIp = htonl(missedIp);
        again.noShowPort = missedPort;
      }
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
        metAwaitedAt = now;
        return;
      }
      outcome = outcome == "not matched" ? said : outcome + ", then " + said;
      ++othersMet;
      missedIp = ntohl(r.peerIp);
      missedPort = r.peerPort;
      backAt = now + 3.0;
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

// Two honest players who wait for each other beside the crowd, the first from 0.3 s, the second
// from 0.6 s, for the time given or, if said, until they met. When they began.
double playBeside(Crowd& crowd, int port, Honest& ann, Honest& bob, double seconds, bool untilMet) {
  ann.awaited = bob.socket.address;
  bob.awaited = ann.socket.address;
  const double start = monotonicSeconds();
  bool annIn = false, bobIn = false;
  while (monotonicSeconds() < start + seconds && !(untilMet && ann.matched && bob.matched)) {
    crowd.tick(port);
    const double t = monotonicSeconds() - start;
    if (!annIn && t >= 0.3) {
      ann.start(port);
      annIn = true;
    }
    if (!bobIn && t >= 0.6) {
      bob.start(port);
      bobIn = true;
    }
    if (annIn) ann.poll(port);
    if (bobIn) bob.poll(port);
  }
  return start;
}

void realAddressAttack(const std::string& program, const char* what, bool spread) {
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F610001u, 1, 8, spread, false);  // 127.97.0.1
  crowd.start(server.port());
  Honest ann(0x7F000002u), bob(0x7F000003u);
  playBeside(crowd, server.port(), ann, bob, 40.0, false);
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

// Two honest players without a place, of the version that reports, beside the crowd until they met
// or the time is up: how many of the crowd each met before the other, and when they met.
void crowdAttack(const MasterProcess& server, const char* what, Crowd& crowd, Honest& ann, Honest& bob,
                 double seconds) {
  crowd.start(server.port());
  for (Honest* h : {&ann, &bob}) h->beat.versionBits = masterwire::kVersion322;
  const double start = playBeside(crowd, server.port(), ann, bob, seconds, true);
  auto told = [&](const Honest& h) {
    char line[160];
    if (h.metAwaitedAt >= 0.0)
      std::snprintf(line, sizeof line, "met %d of the crowd, then the other honest player at %.1f s",
                    h.othersMet, h.metAwaitedAt - start);
    else
      std::snprintf(line, sizeof line, "met %d of the crowd and not the other honest player in %.0f s",
                    h.othersMet, seconds);
    return std::string(line);
  };
  std::printf("%s: the first %s; the second %s; the crowd was told %ld matches\n", what, told(ann).c_str(),
              told(bob).c_str(), crowd.matches);
  std::fflush(stdout);
}

// The crowd of the attack that kept honest players apart: 8 on each of the addresses, spread, of
// the version that reports, never answering; two honest players without a place, on two addresses
// or on one.
void ownedAddressesAttack(const std::string& program, int addresses, bool oneHonestAddress) {
  char what[160];
  std::snprintf(what, sizeof what,
                "8 spread players on each of %d real addresses that never answer, two honest players %s",
                addresses, oneHonestAddress ? "behind one address" : "from two addresses");
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F5F0001u, addresses, 8, true, false, masterwire::kVersion322);  // 127.95.a.1
  Honest ann(0x7F000002u), bob(oneHonestAddress ? 0x7F000002u : 0x7F000003u);
  crowdAttack(server, what, crowd, ann, bob, 90.0);
}

// The same crowd on 16 addresses, each of which names its honest partner as the one that never
// answered the moment it hears of the match.
void falseReportsAttack(const std::string& program) {
  const char* what =
      "8 spread players on each of 16 real addresses that never answer and report their partner at once";
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F5D0001u, 16, 8, true, false, masterwire::kVersion322);  // 127.93.a.1
  crowd.namesPartner = true;
  Honest ann(0x7F000002u), bob(0x7F000003u);
  crowdAttack(server, what, crowd, ann, bob, 180.0);
}

// One spread player on each of the addresses that never answers and registers again from a fresh
// port the moment it is matched.
void freshPortsAttack(const std::string& program, int addresses, double seconds) {
  char what[160];
  std::snprintf(what, sizeof what,
                "a spread player on each of %d real addresses that never answers and registers again from a "
                "fresh port",
                addresses);
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  Crowd crowd(0x7F5C0001u, addresses, 1, true, false, masterwire::kVersion322);  // 127.92.a.1
  crowd.freshPorts = true;
  Honest ann(0x7F000002u), bob(0x7F000003u);
  crowdAttack(server, what, crowd, ann, bob, seconds);
}

// A headless game (the bench's NET_PEER) in a temporary folder of its own, as the game runs without
// a window; it is stopped and its folder goes with the object.
struct Peer {
  Peer(const std::string& program, const std::vector<std::string>& args) {
    char made[] = "/tmp/vq4ghostbench.XXXXXX";
    folder = mkdtemp(made);
    child = startIn(folder, program, args, {"PLAT_VIDEO=null", "PLAT_MSGBOX=log"});
  }
  ~Peer() {
    if (!ended()) kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool ended() {
    if (!running) return true;
    if (waitpid(child, nullptr, WNOHANG) == child) running = false;
    return !running;
  }
  std::string log() const { return readText(folder + "/VQ4Yorn.log"); }

  pid_t child = -1;
  bool running = true;
  std::string folder;
};

// What a headless game's session screen said, each line the first time it stood in the log, with
// when the bench saw it.
struct Heard {
  std::vector<std::pair<double, std::string>> lines;
  size_t seen = 0;  // of the log's text

  void read(const std::string& log, double at) {
    for (size_t end = log.find('\n', seen); end != std::string::npos; end = log.find('\n', seen)) {
      std::string line = log.substr(seen, end - seen);
      seen = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the log's lines end in CR LF
      const size_t said = line.find("> ");
      if (said != std::string::npos) lines.emplace_back(at, line.substr(said + 2));
      const size_t bound = line.find("Bound to address: 0.0.0.0:");
      if (bound != std::string::npos && port == 0) port = std::atoi(line.c_str() + bound + 26);
    }
  }
  int port = 0;  // its Internet socket's, the first it bound
};

// A stranger's host that accepts its joiners and sends nothing more, registering again from a fresh
// port after each match, then two honest headless games of the build under test behind one address
// (the first at once, the second 5 s later): what each said, and whether they met.
void ghostHostAttack(const std::string& program, const std::string& peer, const std::string& ghost) {
  const char* what = "a ghost host that sends only an ACCEPT, then two honest games behind one address";
  MasterProcess server(program, {});
  if (!started(server, what)) return;
  const std::string master = "127.0.0.1:" + std::to_string(server.port());
  Peer stranger(ghost, {"ghost", master, "50"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // it registers first, and hosts
  const double start = monotonicSeconds();
  std::unique_ptr<Peer> games[2];
  Heard heard[2];
  games[0] = std::make_unique<Peer>(peer, std::vector<std::string>{"internet", master, "40"});
  while (monotonicSeconds() < start + 45.0) {
    const double t = monotonicSeconds() - start;
    if (!games[1] && t >= 5.0)
      games[1] = std::make_unique<Peer>(peer, std::vector<std::string>{"internet", master, "40"});
    bool allEnded = games[1] != nullptr;
    for (int i = 0; i < 2; ++i) {
      if (!games[i]) continue;
      const bool ended = games[i]->ended();
      heard[i].read(games[i]->log(), t);
      allEnded = allEnded && ended;
    }
    if (allEnded) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto told = [&](int i) {
    const std::string other = "Matched with: 127.0.0.1:" + std::to_string(heard[1 - i].port);
    std::string said;
    bool metOther = false;
    for (const auto& [at, line] : heard[i].lines) {
      const bool matched = line.rfind("Matched with: ", 0) == 0;
      if (!(matched || line == "Play!" || line == "Stop." || line.rfind("No answer from ", 0) == 0)) continue;
      char at_[32];
      std::snprintf(at_, sizeof at_, " at %.1f s", at);
      std::string shown = line;
      if (matched) {
        metOther = line == other;
        shown = metOther ? "matched with the other" : "matched with the ghost";
      } else if (line.rfind("No answer from ", 0) == 0) {
        shown = "\"No answer\"";
      } else if (line == "Play!") {
        shown = metOther ? "\"Play!\" with the other" : "\"Play!\"";
      }
      said += (said.empty() ? "" : ", ") + shown + at_;
    }
    return said.empty() ? std::string("said nothing") : said;
  };
  std::printf("%s: the first %s; the second (5 s later) %s\n", what, told(0).c_str(), told(1).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!(argc == 3 || argc == 7) || std::string(argv[1]) != "--server" ||
      (argc == 7 && (std::string(argv[3]) != "--peer" || std::string(argv[5]) != "--ghost"))) {
    std::fprintf(stderr, "usage: vq4_master_attacks --server PATH [--peer PATH --ghost PATH]\n");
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
  for (int addresses : {4, 8, 20}) ownedAddressesAttack(program, addresses, false);
  ownedAddressesAttack(program, 8, true);
  falseReportsAttack(program);
  freshPortsAttack(program, 32, 180.0);
  freshPortsAttack(program, 100, 300.0);
  if (argc == 7) ghostHostAttack(program, argv[4], argv[6]);
  return 0;
}
