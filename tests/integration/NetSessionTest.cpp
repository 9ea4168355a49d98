#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Process.h"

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

// The port in the server's line "Bound to address: 127.0.0.1:%d."; 0 until it is there.
int boundPort(const std::string& log) {
  const std::string key = "Bound to address: 127.0.0.1:";
  size_t at = log.find(key);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + key.size());
}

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
  EXPECT_NE(clientLog.find("Client::addMessage(): Connected to " + address + "."), std::string::npos)
      << clientLog;
  EXPECT_NE(clientLog.find("Client::addMessage(): Player 'Peer' joined."), std::string::npos) << clientLog;
  EXPECT_NE(clientLog.find("NetPeer(): World received: "), std::string::npos) << clientLog;
  EXPECT_NE(clientLog.find("CLIENT stop"), std::string::npos);
  std::string log = readTextFile(serverLog);
  EXPECT_NE(log.find("Server::onConnect(): Sending initial client state: "), std::string::npos) << log;
  EXPECT_NE(log.find("SERVER: New DISCONNECT notify from"), std::string::npos) << log;
  EXPECT_GT(std::filesystem::file_size(clientDir.dir + "/crash.VQ4Yorn.net"), 52u) << "the client recorded";
}
