#include "game/core/GameController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/net/Packet.h"
#include "game/frontend/ContextHUD.h"
#include "support/ServerWorld.h"

TEST(GameController, ItsLayersAndCountersReachAJoinerAndADifficultyOrChapterOutOfRangeDoesNot) {
  ServerWorld w;
  ASSERT_NE(w.gc->getHud(), nullptr);
  for (int l = 0; l < GameController::LAYER_COUNT; ++l)
    ASSERT_NE(w.gc->getLayer(static_cast<GameController::Layer>(l)), nullptr);
  EXPECT_EQ(w.gc->getWorld()->firstChild(), w.gc->getLayer(GameController::PICKUP_LAYER)) << "drawn first";
  EXPECT_EQ(static_cast<KivBase*>(w.gc->getWorld()->pLast), w.gc->getLayer(GameController::EFFECT_LAYER));

  w.gc->waveNumber = 57;
  w.gc->chapter = 6;
  w.gc->waveIndex = 5;
  w.gc->difficulty = 2;
  w.gc->gameProgress = 0.475f;
  w.gc->waveStats.enemyHealthSpawned = 9000;
  w.gc->waveStats.damageDealt = 1234;
  struct Case {
    int32_t chapter, difficulty;
    bool reads;
  };
  for (const Case& c : {Case{6, 2, true}, Case{13, 0, true}, Case{14, 0, false}, Case{-1, 0, false},
                        Case{6, 3, false}, Case{6, -1, false}}) {
    w.gc->chapter = c.chapter;
    w.gc->difficulty = c.difficulty;
    Packet p(512);
    w.gc->serialize(p);
    auto in = Packet::forReading(p.getBuffer(), p.getLength());
    GameController copy;
    // A joiner holds the children already, unlinked.
    KivBase* world = w.gc->getWorld();
    KivBase* hud = w.gc->getHud();
    w.gc->BasicLink::remove(world);
    w.gc->BasicLink::remove(hud);
    copy.serialize(*in);
    EXPECT_EQ(in->hasFailed(), !c.reads) << c.chapter << " " << c.difficulty;
    copy.BasicLink::remove(world);
    copy.BasicLink::remove(hud);
    w.gc->addLast(world);
    w.gc->addLast(hud);
    if (!c.reads) continue;
    EXPECT_EQ(copy.waveNumber, 57);
    EXPECT_EQ(copy.chapter, c.chapter);
    EXPECT_EQ(copy.difficulty, c.difficulty);
    EXPECT_EQ(copy.gameProgress, 0.475f) << "exactly";
    EXPECT_EQ(copy.waveStats.damageDealt, 1234);
    EXPECT_EQ(copy.getLayer(GameController::SHIP_LAYER), w.gc->getLayer(GameController::SHIP_LAYER));
    EXPECT_EQ(copy.getHud(), w.gc->getHud());
  }
}
