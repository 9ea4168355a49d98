// The master server program as a player meets it: its own process on loopback, spoken to with
// datagrams built here byte by byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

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

// A heartbeat of a waiting player of the game at the default location, medium range, two players.
Bytes heartbeat(bool replyRequested) {
  Bytes b = {0xFB, 0xFC, 0xFD, 0xFE, 0x01, static_cast<uint8_t>(replyRequested ? 0x02 : 0x00), 0x00};
  Bytes name = wireString("VQ4Yorn");
  b.insert(b.end(), name.begin(), name.end());
  float version = 3.2f;
  uint8_t v[4];
  std::memcpy(v, &version, 4);
  b.insert(b.end(), v, v + 4);
  Bytes rest = {0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0x01, 0x00, 0x02, 0x00};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

const Bytes kUnregister = {0xFB, 0xFC, 0xFD, 0xFE, 0x04};

class UdpPlayer {
 public:
  UdpPlayer() {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
  Bytes receive() {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) return {};
    uint8_t buffer[2048];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
  }

  int fd;
  int port;
};

// "Registered" with an interval of 30 s as a 4-byte float.
const Bytes kRegistered30 = {0x02, 0x00, 0x00, 0xF0, 0x41};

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
  host.send(heartbeat(true), port);
  EXPECT_EQ(host.receive(), kRegistered30);
  host.send(heartbeat(false), port);  // keeps it registered, asks nothing

  joiner.send(heartbeat(true), port);
  EXPECT_EQ(joiner.receive(), kRegistered30);
  EXPECT_EQ(joiner.receive(), match(false, host.port));
  EXPECT_EQ(host.receive(), match(true, joiner.port));

  // One that unregisters is forgotten at once: the next player meets nobody. A match would have
  // come between its two answers.
  gone.send(heartbeat(true), port);
  EXPECT_EQ(gone.receive(), kRegistered30);
  gone.send(kUnregister, port);
  late.send(heartbeat(true), port);
  EXPECT_EQ(late.receive(), kRegistered30);
  late.send(heartbeat(true), port);
  EXPECT_EQ(late.receive(), kRegistered30);

  kill(server.pid(), SIGTERM);
  ProcessResult r = server.wait(30);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string all = readTextFile(log);
  EXPECT_NE(all.find("Unregistered 127.0.0.1:" + std::to_string(gone.port) + "."), std::string::npos) << all;
  EXPECT_NE(all.find("Kiv::~Kiv(): Done. Clean exit."), std::string::npos);
}

TEST(MasterServerProgram, AWrongCommandLineShowsTheUsage) {
  Sandbox box;
  ProcessResult r = Process(VQ4_MASTERSERVER, {"--interval", "0"}, box.dir).wait(30);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad value for --interval: 0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Usage: masterserver [options]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(box.dir + "/masterserver.log"));
}

}  // namespace
