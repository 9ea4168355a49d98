/*
 * Drives a player's score, lives, food, missiles, bonuses and kill chain on a ServerWorld, mostly
 * through a player that has joined it. Setters are called directly and the resulting fields read
 * back. Values from outside take another path: an RPC's arguments are written by hand in the order
 * they are read, and received() tells whether the call was accepted. Savegames and snapshots are
 * written to one Packet and reopened with Packet::forReading, where hasFailed() reports a refusal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "support/FatalError.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"

TEST(PlayerInfo, ExtraLivesComeAtThresholdsThatMoveOnByTheDifficultysStep) {
  for (auto [difficulty, step] : {std::pair{0, 1000000}, {1, 3000000}, {2, 10000000}}) {
    ServerWorld w;
    w.gc->difficulty = difficulty;
    PlayerInfo* p = w.join("Ann");
    EXPECT_EQ(p->lives, 5);
    EXPECT_EQ(p->extraLifeThreshold, step);
    EXPECT_EQ(p->extraLifeStep, step);
    p->addScore(step - 1);
    EXPECT_EQ(p->lives, 5);
    p->addScore(1);
    EXPECT_EQ(p->lives, 6);
    // An extra life itself scores 50000. With step 1000000 the score is now 1050000; the 2000000
    // added below make 3050000, which passes the thresholds 2000000 and 3000000 and leaves the
    // next at 4000000.
    EXPECT_EQ(p->score, step + 50000) << "with the points of the extra life";
    EXPECT_EQ(p->extraLifeThreshold, 2 * step);
    p->addScore(2 * step);
    EXPECT_EQ(p->lives, 8) << "one award over two thresholds gives two lives";
    EXPECT_EQ(p->extraLifeThreshold, 4 * step);
  }
}

TEST(PlayerInfo, NearTheLargestScoreTheExtraLifeLoopStillEnds) {
  ServerWorld w;
  PlayerInfo* p = w.join("Ann");
  const int32_t last = INT32_MAX - 500000;
  p->setExtraLifeVars(last - 2000000, 1000000);
  // The score becomes 2146283647, past the thresholds 2144983647 and 2145983647 but short of last,
  // 2146983647.
  p->addScore(INT32_MAX - 1200000);
  EXPECT_EQ(p->lives, 7) << "two thresholds passed";
  EXPECT_EQ(p->extraLifeThreshold, last);
  // This passes last, but one more step from there would be 2147983647, above INT32_MAX. The
  // threshold therefore stays and no life is given; a wrapped, negative threshold would count as
  // passed again and again.
  p->addScore(700000);
  EXPECT_EQ(p->lives, 7) << "past the last threshold a score can hold there are no more";
  EXPECT_EQ(p->extraLifeThreshold, last);
}

TEST(PlayerInfo, AStepThatWouldNotMoveTheThresholdOnIsRefusedWhereverItIsRead) {
  ServerWorld w;
  PlayerInfo* p = w.join("Ann");
  auto vars = [&](int32_t step) {
    return received("RPC_PlayerInfo_setExtraLifeVars", [&](Packet& out) {
      KivBase* target = p;
      int32_t threshold = 5000;
      out.doPointer2(target);
      out.doInt(threshold);
      out.doInt(step);
    });
  };
  EXPECT_TRUE(vars(1));
  EXPECT_FALSE(vars(0));
  EXPECT_FALSE(vars(-1000000));

  // The good step is loaded first, so that the refused save has known values to leave alone: after
  // step 0 the player still holds 1000000.
  for (int32_t step : {1000000, 0}) {
    Packet save(256);
    int32_t values[6] = {1234, 3, 7, 2, 2000000, step};
    for (int32_t& v : values) save.doInt(v);
    int32_t type = 0, level = 0;
    save.doInt(type);
    save.doInt(level);
    auto load = Packet::forReading(save.getBuffer(), save.getLength());
    p->serializeProgress(0, *load);
    EXPECT_EQ(load->hasFailed(), step <= 0);
    EXPECT_EQ(p->extraLifeStep, 1000000);
    EXPECT_EQ(p->score, 1234) << "a refused savegame changes nothing";
  }

  Packet snapshot(256);
  // Set past the checks, so that serialize() writes a bad step and the reading side has to find
  // it.
  p->extraLifeStep = 0;
  p->serialize(snapshot);
  auto read = Packet::forReading(snapshot.getBuffer(), snapshot.getLength());
  PlayerInfo copy;
  copy.serialize(*read);
  EXPECT_TRUE(read->hasFailed());
}

TEST(PlayerInfo, BonusesScoreByTheirTableAndAnUnknownKindOrWeaponIsRefused) {
  ServerWorld w;
  PlayerInfo* p = w.join("Ann");
  w.gc->chapter = 3;
  struct Case {
    int32_t kind, amount, points;
  };
  const Case cases[] = {{1, 4, 2000}, {3, 0, 0}, {4, 0, 100000}, {5, 3, 4000},  {6, 7, 1700}, {7, 5, 500},
                        {8, 0, 0},    {9, 0, 0}, {10, 9, 450},   {11, 0, 3000}, {12, 2, 0}};
  for (const Case& c : cases) {
    // Comparing with the score before each bonus keeps the rows independent. Together they give
    // 111650 points, below the lowest first threshold of 1000000, so no extra life adds its 50000
    // to a difference.
    int32_t before = p->score;
    p->giveBonus(c.kind, c.amount);
    EXPECT_EQ(p->score - before, c.points) << "kind " << c.kind;
  }
  PlayerInfo::Bonus b;
  ASSERT_TRUE(PlayerInfo::bonusFor(5, 3, &b));
  EXPECT_EQ(b.title, "Vulcan Chaingun") << "the weapon's name";
  // The same unknown kind is a fatal error when the server's own code asks for it, but only a
  // refused call when it comes in a packet.
  EXPECT_NE(fatalMessage([&] { p->local_giveBonus(13, 0); }).find("Unknown bonus"), std::string::npos);
  auto bonus = [&](int32_t kind, int32_t amount) {
    return received("RPC_PlayerInfo_giveBonus", [&](Packet& out) {
      KivBase* target = p;
      out.doPointer2(target);
      out.doInt(kind);
      out.doInt(amount);
    });
  };
  EXPECT_TRUE(bonus(5, 6));
  EXPECT_FALSE(bonus(5, 7)) << "a weapon type indexes the weapon names";
  EXPECT_FALSE(bonus(13, 0));
  EXPECT_FALSE(bonus(0, 0));
}

TEST(PlayerInfo, FoodMakesMissilesAndTheLastLifeEndsTheScore) {
  ServerWorld w;
  PlayerInfo* p = w.join("Ann");
  p->setFood(49);
  EXPECT_EQ(p->missiles, 0);
  p->setFood(p->food + 1);
  EXPECT_EQ(p->missiles, 1);
  EXPECT_EQ(p->food, 0);
  // The count is held within 0 to 99, so the missile made from the next 50 food is lost at 99, and
  // -3 becomes 0.
  p->setSuperWeaponCount(99);
  p->setFood(50);
  EXPECT_EQ(p->missiles, 99) << "at most 99";
  p->setSuperWeaponCount(-3);
  EXPECT_EQ(p->missiles, 0);

  p->setLives(0);
  EXPECT_TRUE(p->outOfGame);
  p->addScore(5000);
  EXPECT_EQ(p->score, 0);
  p->setLives(3);
  EXPECT_EQ(p->lives, 0) << "out of the game is for good";
}

TEST(PlayerInfo, FourQuickKillsMakeAMultiKillUnlessAMissileFlew) {
  for (bool missile : {false, true}) {
    ServerWorld w;
    PlayerInfo* p = w.join("Ann");
    w.gc->waveStats.enemiesKilled = 1;  // no early bird
    w.gc->waveStats.missilesUsed = missile ? 1 : 0;
    for (int kill = 0; kill < 4; ++kill) {
      p->onKill();
      // Each kill comes 0.9 s after the one before and still joins the chain. After the fourth,
      // 0.9 s leave it open and 1.1 s close it, and only the closing pays the 400 points.
      w.run(0.9);
    }
    EXPECT_EQ(p->score, 0) << "the chain is still open";
    w.run(0.2);
    EXPECT_EQ(p->score, missile ? 0 : 400);
    EXPECT_EQ(w.gc->waveStats.largestMultikill, missile ? 0 : 4);
    EXPECT_EQ(p->killChain, 0);
  }
}

// The player number picks one of four colours wherever it is drawn.
TEST(PlayerInfo, APlayerNumberOutsideTheColoursIsRefusedWhereverItIsRead) {
  ServerWorld w;
  PlayerInfo fresh;
  // Registered so that the packet can name it as its target. It lives on the stack and is
  // destroyed before w, so the server has to forget it before the test ends.
  w.server.registerObject(&fresh, 0);
  auto construct = [&](int32_t number) {
    return received("RPC_PlayerInfo_construct", [&](Packet& out) {
      KivBase* target = &fresh;
      out.doPointer2(target);
      uint8_t owner[4] = {1, 0, 0, 0};
      out.doBytes(owner, 4);
      out.doInt(number);
      std::string name = "Ann";
      out.doCString(name, PlayerInfo::NAME_LENGTH);
    });
  };
  EXPECT_TRUE(construct(0));
  EXPECT_TRUE(construct(PlayerInfo::COLOUR_COUNT - 1));
  EXPECT_FALSE(construct(PlayerInfo::COLOUR_COUNT));
  EXPECT_FALSE(construct(-1));
  w.server.unregisterObject(&fresh);

  PlayerInfo* p = w.join("Ann");
  // Written straight into the field to get one past the last colour into a snapshot. The reader
  // must fail and leave the copy's number at 0.
  p->playerNumber = PlayerInfo::COLOUR_COUNT;
  Packet snapshot(256);
  p->serialize(snapshot);
  auto read = Packet::forReading(snapshot.getBuffer(), snapshot.getLength());
  PlayerInfo copy;
  copy.serialize(*read);
  EXPECT_TRUE(read->hasFailed());
  EXPECT_EQ(copy.playerNumber, 0);
}
