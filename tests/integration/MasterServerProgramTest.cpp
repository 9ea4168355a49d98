// The master server program as a player meets it: its own process on loopback, spoken to with
// datagrams built here byte by byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/MasterWire.h"
#include "support/Poll.h"
#include "support/Process.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sandbox {
  Sandbox() {
    char tmpl[] = "/tmp/vq4master.XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

Bytes wireString(const std::string& text) {
  Bytes b{static_cast<uint8_t>(text.size())};
  for (char c : text) b.push_back(static_cast<uint8_t>(c) ^ 0x5A);
  return b;
}

// A heartbeat of a waiting player of the game at the default location, medium range, two players,
// with the token of its registered reply when it has one.
Bytes heartbeat(bool replyRequested, const Bytes& token = {}) {
  Bytes b = {0xFB, 0xFC, 0xFD, 0xFE, 0x01, static_cast<uint8_t>(replyRequested ? 0x02 : 0x00), 0x00};
  Bytes name = wireString("VQ4Yorn");
  b.insert(b.end(), name.begin(), name.end());
  float version = 3.21f;
  uint8_t v[4];
  std::memcpy(v, &version, 4);
  b.insert(b.end(), v, v + 4);
  Bytes rest = {0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0x01, 0x00, 0x02, 0x00};
  b.insert(b.end(), rest.begin(), rest.end());
  b.insert(b.end(), token.begin(), token.end());
  return b;
}

// Before the token it carries.
const Bytes kUnregister = {0xFB, 0xFC, 0xFD, 0xFE, 0x04};

class UdpPlayer {
 public:
  // On an address of loopback, 127.0.0.1 unless said.
  explicit UdpPlayer(uint32_t ip = INADDR_LOOPBACK) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~UdpPlayer() { close(fd); }

  void send(const Bytes& b, int to) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(to));
    sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }

  // The next datagram; empty when none came within the bound.
  Bytes receive(int milliseconds = 20000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) != 1) return {};
    uint8_t buffer[2048];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
  }

  // Every datagram waiting now.
  std::vector<Bytes> drain() {
    std::vector<Bytes> all;
    uint8_t buffer[2048];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
      all.emplace_back(buffer, buffer + n);
    return all;
  }

  int fd;
  int port;
};

// "Registered" with an interval of 30 s as a 4-byte float, before its token.
const Bytes kRegistered30 = {0x02, 0x00, 0x00, 0xF0, 0x41};

// The token of a registered reply with an interval of 30 s; empty for any other datagram.
Bytes tokenOf(const Bytes& reply) {
  if (reply.size() != 13 || !std::equal(kRegistered30.begin(), kRegistered30.end(), reply.begin())) return {};
  return Bytes(reply.begin() + 5, reply.end());
}

masterwire::Reply replyOf(const Bytes& datagram) {
  return masterwire::readReply(datagram.data(), datagram.size());
}

// Registers as the game does: the registered reply's token goes back at once. The token, or
// empty when the answer was something else.
Bytes enter(UdpPlayer& player, int port) {
  player.send(heartbeat(true), port);
  Bytes token = tokenOf(player.receive());
  if (!token.empty()) player.send(heartbeat(false, token), port);
  return token;
}

// "Match": type, the you-host bit, 127.0.0.1, the peer's port, its location (the default).
Bytes match(bool youHost, int peerPort) {
  return {0x03,
          static_cast<uint8_t>(youHost ? 1 : 0),
          127,
          0,
          0,
          1,
          static_cast<uint8_t>(peerPort & 0xFF),
          static_cast<uint8_t>(peerPort >> 8),
          0x00,
          0x00,
          0x00,
          0x00,
          0x00,
          0xBC};
}

TEST(MasterServerProgram, RegistersMatchesAndForgetsPlayersOverUdp) {
  Sandbox box;
  Process server(VQ4_MASTERSERVER, {"--port", "0", "--bind", "127.0.0.1"}, box.dir);
  std::string log = box.dir + "/masterserver.log";
  ASSERT_TRUE(waitForFile(log, "Listening on 127.0.0.1:", 30)) << server.wait(0.1).err;
  std::smatch m;
  std::string text = readTextFile(log);
  ASSERT_TRUE(std::regex_search(text, m, std::regex("Listening on 127\\.0\\.0\\.1:([0-9]+)")));
  int port = std::stoi(m[1]);

  UdpPlayer host, joiner, gone, late;
  const Bytes hostToken = enter(host, port);
  ASSERT_EQ(hostToken.size(), 8u);
  host.send(heartbeat(false, hostToken), port);  // keeps it registered, asks nothing

  ASSERT_EQ(enter(joiner, port).size(), 8u);
  EXPECT_EQ(joiner.receive(), match(false, host.port));
  EXPECT_EQ(host.receive(), match(true, joiner.port));

  // One that unregisters with its token is forgotten at once: the next player meets nobody. A match would
  // have come between its two answers.
  const Bytes goneToken = enter(gone, port);
  ASSERT_EQ(goneToken.size(), 8u);
  Bytes unregister = kUnregister;
  unregister.insert(unregister.end(), goneToken.begin(), goneToken.end());
  gone.send(unregister, port);
  const Bytes lateToken = enter(late, port);
  ASSERT_EQ(lateToken.size(), 8u);
  late.send(heartbeat(true, lateToken), port);
  EXPECT_EQ(tokenOf(late.receive()), lateToken);

  kill(server.pid(), SIGTERM);
  ProcessResult r = server.wait(30);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string all = readTextFile(log);
  EXPECT_NE(all.find("Unregistered 127.0.0.1:" + std::to_string(gone.port) + "."), std::string::npos) << all;
}

// The program is a service, not the game: its log holds its own lines, each with its time, and
// a second start adds to it; it writes no game settings and says nothing of sound or screens.
TEST(MasterServerProgram, ItsLogIsItsOwnAndARestartAddsToIt) {
  Sandbox box;
  const std::string log = box.dir + "/masterserver.log";
  auto listened = [&] {
    const std::string text = readTextFile(log);
    int n = 0;
    for (size_t at = text.find("Listening on 127.0.0.1:"); at != std::string::npos;
         at = text.find("Listening on", at + 1))
      ++n;
    return n;
  };
  std::string errors;
  for (int run = 0; run < 2; ++run) {
    Process server(VQ4_MASTERSERVER, {"--port", "0", "--bind", "127.0.0.1"}, box.dir);
    ASSERT_TRUE(pollUntil([&] { return listened() == run + 1; })) << server.wait(0.1).err;
    kill(server.pid(), SIGTERM);
    ProcessResult r = server.wait(30);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    errors += r.err;
  }
  const std::string all = readTextFile(log);
  const std::regex line(
      "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z [A-Za-z:]+\\(\\): .*");
  std::istringstream lines(all);
  std::vector<std::string> seen;
  for (std::string l; std::getline(lines, l);) seen.push_back(l);
  ASSERT_FALSE(seen.empty());
  for (const std::string& l : seen) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_NE(seen[0].find("MasterSocket::MasterSocket(): Binding to address: 127.0.0.1:0."), std::string::npos)
      << all;
  const size_t firstStop = all.find("main(): Stopped.");
  EXPECT_LT(all.find("Listening on"), firstStop);
  EXPECT_LT(firstStop, all.rfind("Listening on")) << "the second run's lines follow the first's";
  EXPECT_NE(all.rfind("main(): Stopped."), firstStop);
  EXPECT_FALSE(std::filesystem::exists(box.dir + "/VQ4Yorn.cfg"));
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(box.dir), std::filesystem::directory_iterator()), 1)
      << "only its log";
  std::istringstream errorLines(errors);
  for (std::string l; std::getline(errorLines, l);)
    EXPECT_EQ(l.rfind("masterserver: listening on 127.0.0.1:", 0), 0u) << l;
}

TEST(MasterServerProgram, AWrongCommandLineShowsTheUsage) {
  Sandbox box;
  ProcessResult r = Process(VQ4_MASTERSERVER, {"--interval", "0"}, box.dir).wait(30);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad value for --interval: 0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Usage: masterserver [options]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(box.dir + "/masterserver.log"));
}

using masterwire::Beat;

// The program's port, once its log says it listens.
int listeningPort(const std::string& log, const std::string& ip) {
  if (!waitForFile(log, "Listening on " + ip + ":", 30)) return 0;
  std::smatch m;
  std::string text = readTextFile(log);
  std::regex pattern("Listening on " + std::regex_replace(ip, std::regex("\\."), "\\.") + ":([0-9]+)");
  return std::regex_search(text, m, pattern) ? std::stoi(m[1]) : 0;
}

// The first reply to a player that asks until it is answered (a datagram may be lost to a flood),
// without its token.
Bytes askUntilAnswered(UdpPlayer& player, const Bytes& heartbeat, int port) {
  for (int attempt = 0; attempt < 30; ++attempt) {
    player.send(heartbeat, port);
    pollfd p{player.fd, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) continue;
    Bytes reply = player.receive();
    if (reply.size() == 13) reply.resize(5);
    return reply;
  }
  return {};
}

// The inputs of a hostile probe of the master server, on loopback, bounded in count and time:
// junk and malformed heartbeats, thousands of players from one address, a flood, and running games
// that claim room and never read their replies. An honest player is served after each, and is sent
// to a game only once the game's heartbeat carries its token.
TEST(MasterServerProgram, AnAttackOfJunkFloodsOneAddressAndFakeGamesDoesNoHarm) {
  Sandbox box;
  Process server(VQ4_MASTERSERVER, {"--port", "0"}, box.dir);
  const std::string log = box.dir + "/masterserver.log";
  const int port = listeningPort(log, "0.0.0.0");
  ASSERT_GT(port, 0) << server.wait(0.1).err;
  const Bytes registered = kRegistered30;
  uint32_t honestIp = INADDR_LOOPBACK + 1;  // 127.0.0.2 and on, one for each honest player
  // The honest players of the first phases wait for friends, and meet no one later.
  auto friendOf = [](const char* keyword) {
    Beat b;
    b.keywordMatch = true;
    b.keyword = keyword;
    return b.bytes();
  };

  // Junk, each truncation of a heartbeat, and heartbeats with values no game sends.
  {
    UdpPlayer attacker;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
      Bytes junk(random() % 80);
      for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
      if (i % 2 == 0) junk.insert(junk.begin(), {0xFB, 0xFC, 0xFD, 0xFE});
      attacker.send(junk, port);
    }
    Bytes good = Beat().bytes();
    for (size_t n = 0; n < good.size(); ++n) attacker.send(Bytes(good.begin(), good.begin() + n), port);
    std::vector<Beat> bad(7);
    bad[0].versionBits = 0x7FC00000;  // NaN
    bad[1].versionBits = 0x7F800000;  // infinity
    bad[2].range = 63;
    bad[3].maxPlayers = 63;
    bad[4].playerCount = 5;
    bad[5].hosting = true;  // and a reply asked for
    bad[6].name = std::string(33, 'X');
    for (const Beat& b : bad) attacker.send(b.bytes(), port);
    good.push_back('x');
    attacker.send(good, port);
    UdpPlayer honest(honestIp++);
    EXPECT_EQ(askUntilAnswered(honest, friendOf("junk"), port), registered) << "after junk";
  }

  // 4,200 players from one address, each of which reads its token and sends it back.
  {
    std::vector<std::unique_ptr<UdpPlayer>> crowd;
    std::vector<Beat> beats(4200);
    for (int i = 0; i < 4200; ++i) {
      crowd.push_back(std::make_unique<UdpPlayer>());
      beats[i].reply = false;
      beats[i].keywordMatch = true;
      beats[i].keyword = "k" + std::to_string(i);
      crowd.back()->send(beats[i].bytes(), port);  // answered, though it asks nothing: no token
      if (i % 200 == 199) usleep(20000);
    }
    // A reply the loopback dropped under load costs what is left of one deadline, not a wait each.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(kPatienceSeconds));
    const auto left = [&deadline] {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      return static_cast<int>(std::max<int64_t>(0, ms.count()));
    };
    for (int i = 0; i < 4200; ++i) {
      masterwire::Reply r = replyOf(crowd[i]->receive(left()));
      if (r.type != 2) continue;
      beats[i].token = r.token;
      crowd[i]->send(beats[i].bytes(), port);
      if (i % 200 == 199) usleep(20000);
    }
    UdpPlayer honest(honestIp++);
    EXPECT_EQ(askUntilAnswered(honest, friendOf("fill"), port), registered)
        << "after one address filled its share";
    // The last of the crowd, asking with its token as the game does, is told why it is not listed.
    UdpPlayer& last = *crowd.back();
    bool refused = false;
    for (int attempt = 0; attempt < 30 && !refused; ++attempt) {
      last.send(beats.back().bytes(), port);
      const masterwire::Reply r = replyOf(last.receive(1000));
      if (r.type == 2) beats.back().token = r.token;
      refused = r.type == 0;
    }
    EXPECT_TRUE(refused) << "no refusal for the last of the crowd";
  }

  // A flood of heartbeats that ask for replies, from one socket.
  {
    UdpPlayer flooder;
    std::vector<Bytes> pool;
    for (int i = 0; i < 64; ++i) {
      Beat b;
      b.keywordMatch = true;
      b.keyword = "f" + std::to_string(i);
      pool.push_back(b.bytes());
    }
    for (int i = 0; i < 200000; ++i) flooder.send(pool[i % 64], port);
    UdpPlayer honest(honestIp++);
    EXPECT_EQ(askUntilAnswered(honest, friendOf("flood"), port), registered) << "after a flood";
  }

  // Twenty running games with room, each from an address of its own, that never read their
  // replies, and send the probe a game sends when told to host.
  std::vector<std::unique_ptr<UdpPlayer>> fakes;
  Beat game;
  game.hosting = true;
  game.reply = false;
  game.playerCount = 1;
  for (uint32_t i = 0; i < 20; ++i) fakes.push_back(std::make_unique<UdpPlayer>(INADDR_LOOPBACK + 0x100 + i));
  UdpPlayer waiter(honestIp++);
  Beat waiting;
  ASSERT_EQ(askUntilAnswered(waiter, waiting.bytes(), port), registered);
  waiter.send(waiting.bytes(), port);  // once more, now that nothing waits before it
  masterwire::Reply registeredWaiter = replyOf(waiter.receive());
  ASSERT_EQ(registeredWaiter.type, 2);
  waiting.token = registeredWaiter.token;
  waiter.send(waiting.bytes(), port);
  ASSERT_EQ(replyOf(waiter.receive()).type, 2) << "listed, and answered as it asks";
  for (int round = 0; round < 10; ++round) {
    for (auto& f : fakes) {
      f->send(game.bytes(), port);
      f->send(masterwire::kProbe, port);
    }
    // Two answers in a row to the waiting player: a match would have come between them.
    for (int i = 0; i < 2; ++i) {
      waiter.send(waiting.bytes(), port);
      Bytes answer = waiter.receive();
      ASSERT_EQ(Bytes(answer.begin(), answer.begin() + std::min<size_t>(answer.size(), 5)), registered)
          << "round " << round;
    }
  }
  int answered = 0;
  for (auto& f : fakes) {
    for (const Bytes& d : f->drain()) {
      EXPECT_EQ(d[0], 0x02) << "only ever its registered reply";
      ++answered;
    }
  }
  EXPECT_GT(answered, 0);

  waiter.drain();  // what answered the asks of its registration more than once

  // An honest running game sends back its token and takes the waiting player at once.
  UdpPlayer host(honestIp++);
  host.send(game.bytes(), port);
  masterwire::Reply toGame = replyOf(host.receive());
  ASSERT_EQ(toGame.type, 2);
  game.token = toGame.token;
  host.send(game.bytes(), port);
  Bytes toHost = host.receive();
  ASSERT_EQ(toHost.size(), 14u);
  EXPECT_EQ(toHost[1], 1) << "it hosts";
  Bytes toWaiter = waiter.receive();
  ASSERT_EQ(toWaiter.size(), 14u);
  EXPECT_EQ(toWaiter[0], 0x03);
  EXPECT_EQ(toWaiter[1], 0) << "it joins";
  EXPECT_EQ(std::vector<uint8_t>(toWaiter.begin() + 2, toWaiter.begin() + 8),
            (Bytes{127, 0, 0, static_cast<uint8_t>(honestIp - 1), static_cast<uint8_t>(host.port & 0xFF),
                   static_cast<uint8_t>(host.port >> 8)}));

  kill(server.pid(), SIGTERM);
  ProcessResult r = server.wait(30);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(std::filesystem::file_size(log), 1u << 20) << "the attack did not fill the log";
}

}  // namespace
