#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/GameFolder.h"
#include "support/MasterCrowd.h"
#include "support/MasterWire.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/VethCable.h"

namespace {

struct Folder {
  Folder() {
    char tmpl[] = "/tmp/vq4peer.XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

const std::vector<std::string> kHeadless = {"PLAT_VIDEO=null", "PLAT_MSGBOX=log"};

// The port in the line "Bound to address: <ip>:%d."; 0 until it is there.
int boundPort(const std::string& log, const std::string& ip = "127.0.0.1") {
  const std::string key = "Bound to address: " + ip + ":";
  size_t at = log.find(key);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + key.size());
}

// A UDP port that nothing holds at the moment.
int freeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A line of a message list (the session screen's or the client's corner) in a log.
bool shows(const std::string& log, const std::string& line) {
  return log.find("MessageViewer::addMessage(): > " + line + "\r\n") != std::string::npos;
}

// The master server program on loopback with a heartbeat interval of 2 s, its port read from its
// log (0 when it did not start).
struct MasterProgram {
  Folder folder;
  Process process{VQ4_MASTERSERVER, {"--port", "0", "--interval", "2"}, folder.dir, kHeadless};
  std::string log = folder.dir + "/masterserver.log";
  int port = waitForFile(log, "Bound to address: 0.0.0.0:", 20) ? boundPort(readTextFile(log), "0.0.0.0") : 0;
  std::string address = "127.0.0.1:" + std::to_string(port);
};

}  // namespace

TEST(NetSession, AServerAndAClientInTwoProcessesFormASession) {
  Folder serverDir, clientDir;
  Process server(VQ4_NETPEER, {"server", "30"}, serverDir.dir, kHeadless);
  const std::string serverLog = serverDir.dir + "/VQ4Yorn.log";
  ASSERT_TRUE(waitForFile(serverLog, "Bound to address: 127.0.0.1:", 20)) << server.wait(0.1).err;
  int port = boundPort(readTextFile(serverLog));
  ASSERT_GT(port, 0);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  Process client(VQ4_NETPEER, {"client", address, "Peer", "20"}, clientDir.dir, kHeadless);
  ProcessResult c = client.wait(40);
  EXPECT_EQ(c.exitCode, 0) << c.err;
  ProcessResult s = server.wait(20);
  EXPECT_EQ(s.exitCode, 0) << s.err;

  std::string clientLog = readTextFile(clientDir.dir + "/VQ4Yorn.log");
  EXPECT_NE(clientLog.find("> Client::start      C  |   Connecting to " + address), std::string::npos)
      << clientLog;
  EXPECT_TRUE(shows(clientLog, "Connected to " + address + ".")) << clientLog;
  EXPECT_TRUE(shows(clientLog, "Player 'Peer' joined.")) << clientLog;
  EXPECT_NE(clientLog.find("NetPeer(): World received: "), std::string::npos) << clientLog;
  EXPECT_NE(clientLog.find("CLIENT stop"), std::string::npos);
  std::string log = readTextFile(serverLog);
  EXPECT_NE(log.find("Server::onConnect(): Sending initial client state: "), std::string::npos) << log;
  EXPECT_NE(log.find("SERVER: New DISCONNECT notify from"), std::string::npos) << log;
  EXPECT_GT(std::filesystem::file_size(clientDir.dir + "/crash.VQ4Yorn.net"), 52u) << "the client recorded";
}

// Each side is the session screen in a process of its own: the first finds nobody and serves on
// the LAN port, the second finds it by broadcast; both play.
TEST(NetSession, TwoLanSessionScreensFindEachOtherByBroadcast) {
  Folder firstDir, secondDir;
  const std::string port = std::to_string(freeUdpPort());
  Process first(VQ4_NETPEER, {"lan", port, "40"}, firstDir.dir, kHeadless);
  const std::string firstLog = firstDir.dir + "/VQ4Yorn.log";
  ASSERT_TRUE(waitForFile(firstLog, "Bound to address: 0.0.0.0:" + port + ".", 30)) << first.wait(0.1).err;
  Process second(VQ4_NETPEER, {"lan", port, "30"}, secondDir.dir, kHeadless);
  ProcessResult b = second.wait(40);
  EXPECT_EQ(b.exitCode, 0) << b.err;
  ProcessResult a = first.wait(40);
  EXPECT_EQ(a.exitCode, 0) << a.err;

  std::string log = readTextFile(firstLog);
  EXPECT_TRUE(shows(log, "No replies. Creating server...")) << log;
  EXPECT_TRUE(shows(log, "Waiting for remote client...")) << log;
  EXPECT_TRUE(shows(log, "Play!")) << log;
  log = readTextFile(secondDir.dir + "/VQ4Yorn.log");
  EXPECT_TRUE(shows(log, "Play!")) << log;
  EXPECT_FALSE(shows(log, "No replies. Creating server...")) << log;
  EXPECT_TRUE(shows(log, "Connected to 127.0.0.1:" + port + ".")) << log;
}

// Two machines on a cable of their own without a router: static addresses, no default route, so
// the limited broadcast cannot be sent and the search goes by the broadcast address of the cable's
// network. The second machine may be on the network of the host's other interface (an address its
// owner typed, on the wrong cable): the host answers by the interface the search came in on, from
// the address it was sent to, and the two play.
TEST(NetSession, TwoLanSessionScreensOnACableWithoutARouterFindEachOther) {
  struct Case {
    const char* what;
    VethCable::Machine host, joiner;
    const char* hostSeen;  // the server's address as the joiner has it
  };
  const Case cases[] = {
      {"one network", {"10.77.0.1/24", ""}, {"10.77.0.2/24", ""}, "10.77.0.1:23006"},
      {"the joiner on the network of the host's other interface",
       {"10.9.0.1/24", "10.77.0.1/24"},
       {"10.77.0.2/24", ""},
       "10.77.0.1:23006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder cableDir, hostDir, joinerDir;
    VethCable cable(cableDir.dir, c.host, c.joiner);
    if (!cable.failure().empty()) GTEST_SKIP() << cable.failure();
    auto on = [&](int machine, const std::string& seconds) {
      std::vector<std::string> args = cable.enter(machine);
      args.erase(args.begin());
      for (const std::string& a : {std::string(VQ4_NETPEER), std::string("lan"), seconds}) args.push_back(a);
      return args;
    };
    Process host("/usr/bin/nsenter", on(0, "40"), hostDir.dir, kHeadless);
    const std::string hostLog = hostDir.dir + "/VQ4Yorn.log";
    ASSERT_TRUE(waitForFile(hostLog, "Bound to address: 0.0.0.0:23006.", 30)) << host.wait(0.1).err;
    Process joiner("/usr/bin/nsenter", on(1, "30"), joinerDir.dir, kHeadless);
    ProcessResult j = joiner.wait(40);
    EXPECT_EQ(j.exitCode, 0) << j.err;
    ProcessResult h = host.wait(40);
    EXPECT_EQ(h.exitCode, 0) << h.err;

    std::string log = readTextFile(joinerDir.dir + "/VQ4Yorn.log");
    EXPECT_TRUE(shows(log, "Play!")) << log;
    EXPECT_FALSE(shows(log, "No replies. Creating server...")) << log;
    EXPECT_TRUE(shows(log, std::string("Connected to ") + c.hostSeen + ".")) << log;
    EXPECT_EQ(log.find("WARNING: sendto() failed with error ENETUNREACH."),
              log.rfind("WARNING: sendto() failed with error ENETUNREACH."))
        << "once at most";
    log = readTextFile(hostLog);
    EXPECT_TRUE(shows(log, "Play!")) << log;
    EXPECT_EQ(timesIn(log, "Accepting connection..."), 2) << "the joiner, then its own client\n" << log;
  }
}

// Two session screens register with the master server program; the one that waited longer hosts.
TEST(NetSession, TwoInternetSessionScreensMeetThroughTheMasterServer) {
  Folder masterDir, hostDir, joinerDir;
  Process master(VQ4_MASTERSERVER, {"--port", "0", "--interval", "2"}, masterDir.dir, kHeadless);
  const std::string masterLog = masterDir.dir + "/masterserver.log";
  ASSERT_TRUE(waitForFile(masterLog, "Bound to address: 0.0.0.0:", 20)) << master.wait(0.1).err;
  int masterPort = boundPort(readTextFile(masterLog), "0.0.0.0");
  ASSERT_GT(masterPort, 0);
  const std::string address = "127.0.0.1:" + std::to_string(masterPort);

  Process host(VQ4_NETPEER, {"internet", address, "40"}, hostDir.dir, kHeadless);
  const std::string hostLog = hostDir.dir + "/VQ4Yorn.log";
  ASSERT_TRUE(waitForFile(hostLog, "> Waiting for match...", 20)) << host.wait(0.1).err;
  Process joiner(VQ4_NETPEER, {"internet", address, "30"}, joinerDir.dir, kHeadless);
  ProcessResult j = joiner.wait(40);
  EXPECT_EQ(j.exitCode, 0) << j.err;
  ProcessResult h = host.wait(40);
  EXPECT_EQ(h.exitCode, 0) << h.err;

  std::string log = readTextFile(hostLog);
  for (const char* line : {"Registering...", "Sucessful registration!",
                           "Game will be hosted on this computer.", "Waiting for remote client...", "Play!"})
    EXPECT_TRUE(shows(log, line)) << line << "\n" << log;
  log = readTextFile(joinerDir.dir + "/VQ4Yorn.log");
  for (const char* line : {"Sucessful registration!", "Game is hosted remotely.", "Play!"})
    EXPECT_TRUE(shows(log, line)) << line << "\n" << log;
  EXPECT_NE(readTextFile(masterLog).find(" (host) with 127.0.0.1:"), std::string::npos);
}

// A player on another address that registers with the master server program, shows its token,
// and then answers nobody, as a game whose machine went away does: the first session screen is
// matched with it, says so when it has waited its usual time for the other, goes back to wait,
// and meets the second.
TEST(NetSession, AnInternetGameWhosePartnerNeverAnswersWaitsAgainAndMeetsTheNextPlayer) {
  Folder firstDir, secondDir;
  MasterProgram master;
  ASSERT_GT(master.port, 0) << master.process.wait(0.1).err;
  const int masterPort = master.port;
  const std::string& address = master.address;

  const int silent = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(0x7F000002u);  // 127.0.0.2
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length);
  const std::string silentAt = "127.0.0.2:" + std::to_string(ntohs(at.sin_port));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(masterPort));
  masterwire::Beat beat;
  beat.versionBits = masterwire::gameVersionBits();
  auto sendBeat = [&] {
    const masterwire::Bytes b = beat.bytes();
    sendto(silent, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  sendBeat();
  pollfd p{silent, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  uint8_t reply[64];
  const ssize_t n = recv(silent, reply, sizeof reply, 0);
  beat.token = masterwire::readReply(reply, n > 0 ? static_cast<size_t>(n) : 0).token;
  ASSERT_NE(beat.token, 0u);
  beat.reply = false;
  sendBeat();

  Process first(VQ4_NETPEER, {"internet", address, "60"}, firstDir.dir, kHeadless);
  const std::string firstLog = firstDir.dir + "/VQ4Yorn.log";
  ASSERT_TRUE(waitForFile(firstLog, "> No answer from " + silentAt + ". Looking for another player...", 40))
      << readTextFile(firstLog);
  ASSERT_TRUE(waitForFile(firstLog, "> Waiting for match...", 20));
  Process second(VQ4_NETPEER, {"internet", address, "40"}, secondDir.dir, kHeadless);
  ProcessResult s = second.wait(60);
  EXPECT_EQ(s.exitCode, 0) << s.err;
  ProcessResult f = first.wait(60);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  close(silent);

  const std::string log = readTextFile(firstLog);
  EXPECT_TRUE(shows(log, "Matched with: " + silentAt)) << log;
  EXPECT_TRUE(shows(log, "Play!")) << log;
  EXPECT_TRUE(shows(readTextFile(secondDir.dir + "/VQ4Yorn.log"), "Play!"));
}

// A running game takes joiners once its heartbeat carries its token: the real game keeps the one
// its registration was given while it hosts, and the master server lists it again with it.
TEST(NetSession, ARunningInternetGameIsListedByItsTokenAndTakesAThirdPlayer) {
  Folder masterDir, hostDir, secondDir, thirdDir;
  Process master(VQ4_MASTERSERVER, {"--port", "0", "--interval", "2"}, masterDir.dir, kHeadless);
  const std::string masterLog = masterDir.dir + "/masterserver.log";
  ASSERT_TRUE(waitForFile(masterLog, "Bound to address: 0.0.0.0:", 20)) << master.wait(0.1).err;
  const std::string address = "127.0.0.1:" + std::to_string(boundPort(readTextFile(masterLog), "0.0.0.0"));

  // A game of three: it hosts the second player, and then, shown, the third.
  Process host(VQ4_NETPEER, {"internet", address, "60", "3"}, hostDir.dir, kHeadless);
  const std::string hostLog = hostDir.dir + "/VQ4Yorn.log";
  ASSERT_TRUE(waitForFile(hostLog, "> Waiting for match...", 20)) << host.wait(0.1).err;
  Process second(VQ4_NETPEER, {"internet", address, "60"}, secondDir.dir, kHeadless);
  ASSERT_TRUE(waitForFile(hostLog, "> Play!", 30)) << host.wait(0.1).err;
  Process third(VQ4_NETPEER, {"internet", address, "50"}, thirdDir.dir, kHeadless);
  ProcessResult t = third.wait(60);
  EXPECT_EQ(t.exitCode, 0) << t.err;
  ProcessResult h = host.wait(60);
  EXPECT_EQ(h.exitCode, 0) << h.err;
  ProcessResult s = second.wait(60);
  EXPECT_EQ(s.exitCode, 0) << s.err;

  int hostPort = boundPort(readTextFile(hostLog), "0.0.0.0");
  const std::string hostAt = "127.0.0.1:" + std::to_string(hostPort);
  std::string log = readTextFile(thirdDir.dir + "/VQ4Yorn.log");
  for (const char* line : {"Matched with: ", "Game is hosted remotely.", "Play!"})
    EXPECT_NE(log.find(std::string("> ") + line), std::string::npos) << line << "\n" << log;
  EXPECT_NE(log.find("Matched with: " + hostAt), std::string::npos) << log;
}

// Eight placed players on each of eight addresses of an attacker's own register properly,
// heartbeat every 0.2 s, register again the moment they are matched and never answer; each stands
// at a point of its own at the short range, so that only players without a place are theirs. Two
// session screens without a place behind one address, which they kept apart for good, meet past
// them and play: each partner that never answers costs its partner wait, and the report of it keeps
// that address away from both.
TEST(NetSession, TwoInternetGamesMeetPastPlacedPlayersOfEightAddressesThatNeverAnswer) {
  MasterProgram master;
  ASSERT_GT(master.port, 0) << master.process.wait(0.1).err;
  masterwire::Crowd crowd(0x7F5E0001u, 8, 8, true, false, masterwire::gameVersionBits());  // 127.94.a.1
  crowd.start(master.port);

  Folder firstDir, secondDir;
  Process first(VQ4_NETPEER, {"internet", master.address, "120"}, firstDir.dir, kHeadless);
  Process second(VQ4_NETPEER, {"internet", master.address, "120"}, secondDir.dir, kHeadless);
  EXPECT_TRUE(pollUntil(
      [&] {
        crowd.tick(master.port);
        return !first.running() && !second.running();
      },
      150.0, std::chrono::milliseconds(5)));
  ProcessResult f = first.wait(10), s = second.wait(10);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(s.exitCode, 0) << s.err;

  const std::string logs[2] = {readTextFile(firstDir.dir + "/VQ4Yorn.log"),
                               readTextFile(secondDir.dir + "/VQ4Yorn.log")};
  for (const std::string& log : logs) EXPECT_TRUE(shows(log, "Play!")) << log;
  EXPECT_GT(timesIn(logs[0] + logs[1], "> No answer from 127.94."), 0) << "the crowd took them first";
  EXPECT_GT(crowd.matches, 0);
  EXPECT_NE(readTextFile(master.log).find(" never answered."), std::string::npos);
}
