// What a machine writes of the game it holds: equal on every machine of a session that agrees,
// different where one machine holds something else, and the traffic of its connection.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/session/StateDump.h"
#include "support/GameWorld.h"
#include "support/Session.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PlayerInfo* playerNamed(NetRole& role, const std::string& name) {
  for (KivBase* c = rootOf(role)->getPlayers()->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* pi = dynamic_cast<PlayerInfo*>(c); pi != nullptr && pi->name == name) return pi;
  return nullptr;
}

}  // namespace

// Over a link that loses, repeats and delays datagrams, two players join; once the link has
// carried everything, the server and both clients write the same text, which names the game's
// place, both players by number and every object by id. A client that counts a score of its own
// writes that player's line differently and nothing else.
TEST(StateDump, MachinesThatAgreeWriteTheSameTextAndADifferenceShowsInItsLine) {
  Session s(7, LossyLink::Faults{0.2, 0.1, 0.05, 0.1});
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntilInPlay(ann, 30.0));
  ASSERT_TRUE(s.runUntilInPlay(bob, 30.0));
  s.run(3.0);
  const std::string server = StateDump::describe(*s.server);
  EXPECT_EQ(StateDump::describe(ann), server);
  EXPECT_EQ(StateDump::describe(bob), server);

  const std::vector<std::string> lines = linesOf(server);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("game wave 0 chapter 0 state ", 0), 0u) << lines[0];
  // Players by number, whoever joined first under the faults.
  PlayerInfo* serverAnn = playerNamed(*s.server, "Ann");
  ASSERT_NE(serverAnn, nullptr);
  const size_t annLine = 1 + static_cast<size_t>(serverAnn->playerNumber);
  const size_t bobLine = annLine == 1 ? 2 : 1;
  EXPECT_EQ(lines[annLine].rfind(Kiv::format("player %d 'Ann' ", serverAnn->playerNumber), 0), 0u)
      << lines[annLine];
  EXPECT_NE(lines[annLine].find(" score 0 lives 5 "), std::string::npos) << lines[annLine];
  EXPECT_EQ(lines[bobLine].rfind(Kiv::format("player %d 'Bob' ", 1 - serverAnn->playerNumber), 0), 0u)
      << lines[bobLine];
  size_t objects = 0;
  int previous = 0;
  for (const std::string& line : lines) {
    int id = 0;
    char name[64] = {};
    if (std::sscanf(line.c_str(), "object %d %63s", &id, name) != 2) continue;
    EXPECT_GT(id, previous) << "by ascending id";
    previous = id;
    ++objects;
  }
  EXPECT_EQ(objects, s.server->getObjectCount());
  EXPECT_NE(server.find("object 1 " + RootObject::classRecord.name + "\n"), std::string::npos) << server;

  PlayerInfo* bobsAnn = playerNamed(bob, "Ann");
  ASSERT_NE(bobsAnn, nullptr);
  bobsAnn->score = 150;
  const std::vector<std::string> other = linesOf(StateDump::describe(bob));
  ASSERT_EQ(other.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == annLine)
      EXPECT_NE(other[i].find(" score 150 "), std::string::npos) << other[i];
    else
      EXPECT_EQ(other[i], lines[i]);
  }
}

TEST(StateDump, ARoleWithoutAGameSaysSoAndTheTrafficCountsEveryDatagram) {
  Session s(3);
  Client& ann = s.addClient();
  s.frame();
  EXPECT_EQ(StateDump::describe(ann), "no game\n") << "before the snapshot";
  ASSERT_TRUE(s.runUntilInPlay(ann));
  s.run(2.5);  // records close as the seconds pass
  const std::string traffic = StateDump::traffic(*ann.connection);
  int packetsIn = -1, bytesIn = -1, packetsOut = -1, bytesOut = -1, requests = -1, resends = -1, late = -1;
  ASSERT_EQ(std::sscanf(traffic.c_str(),
                        "packetsIn %d bytesIn %d packetsOut %d bytesOut %d resendRequests %d resends %d "
                        "outOfOrder %d",
                        &packetsIn, &bytesIn, &packetsOut, &bytesOut, &requests, &resends, &late),
            7)
      << traffic;
  EXPECT_EQ(packetsOut, datagramsSent(*ann.connection));
  EXPECT_GT(packetsOut, 40) << "20 steps a second";
  EXPECT_GT(packetsIn, 40);
  EXPECT_GE(bytesIn, packetsIn * 28);
  EXPECT_EQ(resends, 0) << "a link without faults";
}
