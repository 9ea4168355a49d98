/*
 * Puts ten enemies into a group that admits three at a time and kills them from the front,
 * checking that the queue refills the group after each death, that nothing is left in the layer at
 * the end and that the score stays put.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/GameController.h"
#include "game/core/GroupFirstN.h"
#include "game/core/PlayerInfo.h"
#include "support/ServerWorld.h"

TEST(GroupFirstN, AtMostNAreActiveAndEachDeathLetsOneMoreIn) {
  ServerWorld w;
  PlayerInfo* ann = w.join("Ann");
  auto* group = new GroupFirstN();
  w.server.registerObject(group, 0);
  group->construct(3);
  group->callNetPostReplicate();
  w.gc->getLayer(GameController::ENEMY_LAYER)->add(group);
  for (int i = 0; i < 10; ++i) {
    auto* e = new Enemy();
    w.server.registerObject(e, 0);
    e->construct();
    e->setHealth(1);
    group->addToFirstNGroup(e);
  }
  int32_t score = ann->score;
  // A death frees its place as the dead member goes, so the next comes in a server tick later.
  for (int kills = 0; kills < 10; ++kills) {
    w.run(0.02);
    int queued = group->getQueue()->getCount();
    // The group stays at three while anyone is queued. After 7 kills the queue is empty and 10 - 7
    // = 3 remain, then 2, then 1.
    EXPECT_EQ(group->getCount(), queued > 0 ? 3 : 10 - kills) << "after " << kills << " kills";
    auto* first = static_cast<Enemy*>(group->firstChild());
    first->takeDamage(nullptr, 5, 2, first->position, nullptr);
  }
  w.run(0.02);
  EXPECT_EQ(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild(), nullptr);
  EXPECT_EQ(ann->score, score) << "all ten fell in order, yet no in-order bonus";
}
