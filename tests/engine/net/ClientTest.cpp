#include <gtest/gtest.h>

#include <string>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
#include "engine/net/Node.h"
#include "platform/Fs.h"
#include "support/Session.h"

TEST(Client, ItsLinesTellTheConnectionFromFirstToLast) {
  Session s(1);
  Client& ann = s.addClient();
  const std::string server = ann.serverAddress.toString();
  EXPECT_NE(kiv->pConsole->getHistory().back().find("Client::start      C  |   Connecting to " + server),
            std::string::npos)
      << kiv->pConsole->getHistory().back();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.2);
  ASSERT_GE(ann.getMessages().size(), 2u);
  EXPECT_EQ(ann.getMessages()[0], "Connected to " + server + ".");
  s.removeServer();
  s.run(0.2);
  EXPECT_EQ(ann.getMessages().back(), "Disconnected from " + server);
  EXPECT_EQ(ann.quitReason, 2);
  EXPECT_EQ(ann.getQuitReasonText(), "Disconnected from server.");
  std::string log = s.engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("> Client::start      C  |   Connecting to " + server), std::string::npos);
  EXPECT_NE(log.find("Connected to " + server + "."), std::string::npos);
  EXPECT_LE(ann.getMessages().size(), static_cast<size_t>(Client::MESSAGE_LINES));
}

TEST(Client, ItAsksOncePerSecondUntilAcceptedAndAPlaybackNeverAsks) {
  Session s(2, {1.0, 0.0, 0.0, 0.0});
  Client& ann = s.addClient();
  s.run(3.5);
  EXPECT_EQ(datagramsSent(*ann.connection), 4) << "at 0, 1, 2 and 3 seconds";
  s.link->setFaults({});
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 3.0));
  int64_t connected = datagramsSent(*ann.connection);
  s.run(2.0);
  EXPECT_EQ(datagramsSent(*ann.connection) - connected, 40) << "one step message per 0.05 s, no CONNECT";

  Client playback(NetRole::GAME_PLAYBACK, NetSettings{});
  currentNetRole = nullptr;
  playback.setConnection(loopbackConnection(), true);
  playback.start(s.link->addWay());
  for (int i = 0; i < 150; ++i) {
    s.frame();
    playback.tick(s.now(), Session::FRAME);
  }
  EXPECT_EQ(datagramsSent(*playback.connection), 0);
  EXPECT_EQ(playback.getNodeCount(), 1) << "a playback counts as connected";
}

TEST(Client, ItRecordsIntoTheDataFolder) {
  Session s(3);
  s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  const std::string path = s.engine.folder() + "/" + Client::RECORDING_NAME;
  std::string recording = readWhole(path);
  ASSERT_GT(recording.size(), 52u);
  EXPECT_EQ(recording.substr(0, 8), std::string("VQ4Yorn\0", 8));
  EXPECT_FALSE(plat::fs::exists(path + ".tmp"));
}
