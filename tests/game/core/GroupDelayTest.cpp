/*
 * Follows a delayed group on a server: enemies wait asleep in its queue, join the group one by one
 * as time passes and are then killed, or are destroyed with the group while still queued. Each
 * object is registered with the server before it is constructed, and time moves only through the
 * world's run calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/GameController.h"
#include "game/core/GroupDelay.h"
#include "support/ServerWorld.h"

namespace {

// One point of health is enough to live on, yet a single hit of 5 kills.
Enemy* member(ServerWorld& w) {
  auto* e = new Enemy();
  w.server.registerObject(e, 0);
  e->construct();
  e->setHealth(1);
  return e;
}

}  // namespace

TEST(GroupDelay, ItLetsHeldBackMembersInOneAServerTickAfterItsFirstDelay) {
  ServerWorld w;
  w.join("Ann");
  auto* group = new GroupDelay();
  w.server.registerObject(group, 0);
  // The first release waits 3 seconds. The later delays of 0.001 are shorter than a tick of 0.01,
  // so the tick sets the pace and the releases come 0.01 apart.
  group->construct(3.0, 0.001, 0.001);
  group->callNetPostReplicate();
  w.gc->getLayer(GameController::ENEMY_LAYER)->add(group);
  std::vector<Enemy*> queued;
  for (int i = 0; i < 5; ++i) {
    queued.push_back(member(w));
    group->addToDelayGroup(queued.back());
    EXPECT_TRUE(queued.back()->bDormant) << "held back asleep";
  }
  double start = kiv->getTime();
  std::vector<double> released;
  while (kiv->getTime() - start < 4.0) {
    int before = group->getCount();
    w.run(0.01);
    // Gives one time stamp per member let in during this tick. Two in the same tick would get
    // equal stamps and fail the spacing check below.
    for (int i = before; i < group->getCount(); ++i) released.push_back(kiv->getTime() - start);
  }
  ASSERT_EQ(released.size(), 5u);
  EXPECT_NEAR(released[0], 3.0, 0.011);
  for (size_t i = 1; i < released.size(); ++i) EXPECT_NEAR(released[i] - released[i - 1], 0.01, 1e-6) << i;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(static_cast<KivBase*>(queued[i]), i == 0 ? group->firstChild() : queued[i - 1]->nextSibling())
        << "in the order they came";
    EXPECT_FALSE(queued[i]->bDormant);
  }
  EXPECT_FALSE(group->isFinished());
  for (Enemy* e : queued) e->takeDamage(nullptr, 5, 2, e->position, nullptr);
  w.run(0.02);
  EXPECT_EQ(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild(), nullptr)
      << "neither members nor queue left";
}

TEST(GroupDelay, HeldBackMembersGoWithTheGroup) {
  ServerWorld w;
  w.join("Ann");
  auto* group = new GroupDelay();
  w.server.registerObject(group, 0);
  group->construct(10.0, 1.0, 1.0);
  Enemy* held = member(w);
  group->addToDelayGroup(held);
  // The ids are noted first because the pointers must not be used once the group is destroyed.
  int32_t heldId = held->UID, queueId = group->getQueue()->UID;
  EXPECT_FALSE(group->isFinished()) << "a queued member keeps it alive";
  w.root->addLast(group);
  w.server.destroyObject(group);
  EXPECT_EQ(w.server.lookupObject(static_cast<uint32_t>(heldId)), nullptr);
  EXPECT_EQ(w.server.lookupObject(static_cast<uint32_t>(queueId)), nullptr);
}
