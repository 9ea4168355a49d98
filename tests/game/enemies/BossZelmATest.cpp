// The final boss's shell: its descent, its five stages, the cracks with their swarms and drops,
// the core that takes its place, and the ship's weapons on what of it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Skin.h"
#include "game/core/GroupFirstN.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossZelmA.h"
#include "game/enemies/BossZelmB.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/VorpletKamikaze.h"
#include "game/enemies/ZelmRaygun.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "support/ClientWithoutAGame.h"
#include "support/ClientWorld.h"
#include "support/ReceivedCall.h"
#include "support/ShootingRange.h"

using plat::math::Vec3;

namespace {

template <class T>
std::vector<T*> newerThan(KivBase* layer, int32_t id) {
  std::vector<T*> out;
  for (T* t : childrenOf<T>(layer))
    if (t->UID > id) out.push_back(t);
  return out;
}

// The kamikazes under a node, released or still queued, and their health.
void countKamikazes(KivBase* node, int& count, int32_t& health) {
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (auto* k = dynamic_cast<VorpletKamikaze*>(c)) ++count, health += k->health;
    countKamikazes(c, count, health);
  }
}

// The largest id among the layers' objects: whatever is made after it has a larger one.
int32_t newestIn(std::initializer_list<KivBase*> layers) {
  int32_t n = 0;
  for (KivBase* layer : layers)
    for (KivBase* c = layer->firstChild(); c != nullptr; c = c->nextSibling()) n = std::max(n, c->UID);
  return n;
}

// Just above the top edge, across 90 % of the width.
void expectAboveTheField(const Vec3& at) {
  EXPECT_GE(at.y, 1.05f * 300.0f - 1e-3f);
  EXPECT_LT(at.y, 1.30f * 300.0f + 1e-3f);
  EXPECT_GE(at.x, -0.9f * 400.0f - 1e-3f);
  EXPECT_LT(at.x, 0.9f * 400.0f + 1e-3f);
}

}  // namespace

// It starts 1.5 picture heights above the top edge and comes down in a straight line for 10 s
// until its origin is on the top edge, carrying four rayguns on their stretches of the rim. The
// rayguns, which cannot be killed, are not counted among the wave's enemies.
TEST(BossZelmA, ItDescendsForTenSecondsToTheTopEdgeWithItsRayguns) {
  ClientWorld world;
  const int32_t spawned = world.serverGc()->waveStats.enemiesSpawned;
  BossZelmA* shell = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  ASSERT_NE(shell->skin, nullptr);
  EXPECT_EQ(shell->getNavigator()->worldPosition, (Vec3{0.0f, 1.5f * shell->skin->height + 300.0f, 0.0f}));
  EXPECT_EQ(shell->basePoints, 1000000);
  EXPECT_EQ(shell->dropProbability[Enemy::DROP_COIN], 1.0f);
  EXPECT_EQ(shell->dropCount[Enemy::DROP_COIN], 30);
  std::vector<ZelmRaygun*> guns;
  for (KivBase* c = shell->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* g = dynamic_cast<ZelmRaygun*>(c)) guns.push_back(g);
  ASSERT_EQ(guns.size(), 4u);
  EXPECT_EQ(world.serverGc()->waveStats.enemiesSpawned - spawned, 1);
  const float rims[4][2] = {{-360.0f, -200.0f}, {-180.0f, -20.0f}, {20.0f, 180.0f}, {180.0f, 360.0f}};
  for (size_t i = 0; i < guns.size(); ++i) {
    EXPECT_EQ(guns[i]->rimMinX, rims[i][0]) << i;
    EXPECT_EQ(guns[i]->rimMaxX, rims[i][1]) << i;
  }
  world.run(5.0);
  EXPECT_GT(shell->position.y, 310.0f) << "half way";
  world.run(5.1);
  EXPECT_NEAR(shell->position.y, 300.0f, 1e-3f);
  EXPECT_EQ(shell->getNavigator()->getCurrentCommand(), nullptr);
  BossZelmA* seen = world.onClient(shell);
  ASSERT_NE(seen, nullptr);
  EXPECT_NEAR(seen->position.y, 300.0f, 0.5f);
  for (ZelmRaygun* g : guns) {
    ZelmRaygun* there = world.onClient(g);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->rimMinX, g->rimMinX);
    EXPECT_GE(g->position.x, g->rimMinX - 1e-3f);
    EXPECT_LE(g->position.x, g->rimMaxX + 1e-3f);
    // On the curve of the rim, in the frame of the shell's picture, 140 below its origin.
    EXPECT_NEAR(g->position.y, 310.0f - 110.0f * std::cos(g->position.x * kPi / 1000.0f), 0.5f);
  }
}

// Five stages of 80000; each of the first four kills cracks it with a swarm of twice the stage's
// kamikazes, two gifts and two power-ups from just above the field, alike on the client; the
// fifth breaks it: four power-ups, thirty coins, and the core under one id everywhere.
TEST(BossZelmA, FiveKillsCrackItFourTimesAndFreeTheCore) {
  ClientWorld world;
  world.run(1.0);
  int32_t healthBefore = world.serverGc()->waveStats.enemyHealthSpawned;
  BossZelmA* shell = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  world.run(0.2);
  BossZelmA* seen = world.onClient(shell);
  ASSERT_NE(seen, nullptr);
  const int32_t id = shell->UID;
  KivBase* pickups = world.serverLayer(GameController::PICKUP_LAYER);
  KivBase* enemies = world.serverLayer(GameController::ENEMY_LAYER);
  int32_t swarmHealth = 0;
  for (int32_t stage = 0; stage <= BossZelmA::LAST_STAGE; ++stage) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(shell->stage, stage);
    EXPECT_EQ(shell->health, 80000);
    EXPECT_EQ(seen->stage, stage);
    EXPECT_EQ(seen->health, 80000);
    EXPECT_EQ(world.serverGc()->waveStats.enemyHealthSpawned - healthBefore,
              80000 * (stage + 1) + swarmHealth);
    int32_t newest = std::max(shell->UID, newestIn({pickups, enemies}));
    world.kill(shell);
    auto gifts = newerThan<CollectibleGift>(pickups, newest);
    auto powerups = newerThan<CollectiblePowerup>(pickups, newest);
    for (auto* g : gifts) expectAboveTheField(g->position);
    for (auto* p : powerups) expectAboveTheField(p->position);
    world.run(0.3);
    for (auto* g : gifts) {
      auto* there = world.onClient(g);
      ASSERT_NE(there, nullptr);
      EXPECT_EQ(there->weaponType, g->weaponType);
      EXPECT_GE(g->weaponType, 0);
      EXPECT_LT(g->weaponType, 7);
    }
    for (auto* p : powerups) {
      ASSERT_NE(world.onClient(p), nullptr);
      EXPECT_EQ(world.onClient(p)->position.x, p->position.x);
    }
    auto cores = newerThan<BossZelmB>(enemies, newest);
    int kamikazes = 0;
    for (GroupFirstN* swarm : newerThan<GroupFirstN>(enemies, newest)) {
      countKamikazes(swarm, kamikazes, swarmHealth);
      if (KivBase* queue = swarm->getQueue()) countKamikazes(queue, kamikazes, swarmHealth);
    }
    if (stage < BossZelmA::LAST_STAGE) {
      EXPECT_EQ(gifts.size(), 2u);
      EXPECT_EQ(powerups.size(), 2u);
      EXPECT_EQ(kamikazes, 2 * (stage + 1));
      EXPECT_TRUE(cores.empty());
      EXPECT_EQ(world.onClient(shell), seen) << "cracked, not dead";
    } else {
      EXPECT_TRUE(gifts.empty());
      EXPECT_EQ(powerups.size(), 4u);
      EXPECT_EQ(newerThan<CollectibleCoin>(pickups, newest).size(), 30u);
      EXPECT_EQ(kamikazes, 0);
      ASSERT_EQ(cores.size(), 1u);
      EXPECT_NE(world.onClient(cores[0]), nullptr);
    }
  }
  EXPECT_EQ(world.session.server->lookupObject(static_cast<uint32_t>(id)), nullptr);
  EXPECT_EQ(world.onClient(id), nullptr);
  EXPECT_TRUE(childrenOf<ZelmRaygun>(world.clientLayer(GameController::ENEMY_LAYER)).empty());
}

// A stage from the wire outside 0..4 fails the read.
TEST(BossZelmA, ABadStageFromTheWireFailsTheRead) {
  ClientWorld world;
  BossZelmA* shell = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  world.run(0.2);
  BossZelmA* there = world.onClient(shell);
  ASSERT_NE(there, nullptr);
  OnRole on(world.client);
  auto stageCall = [&](int32_t stage) {
    return received("RPC_BossZelmA_setBossStage", [&](Packet& p) {
      KivBase* target = there;
      p.doPointer2(target);
      p.doInt(stage);
    });
  };
  EXPECT_TRUE(stageCall(4));
  for (int32_t bad : {-1, 5, 1 << 30}) EXPECT_FALSE(stageCall(bad)) << bad;
}

// Resting on the top edge, the shell is hit wherever its picture shows below that edge (down to 10
// above its rim, 286 - 110 cos(x pi / 1000)), and nowhere 10 below the rim, across the field.
TEST(BossZelmA, ItCanBeHitWhereItShowsAndNowhereBelow) {
  ClientWorld world;
  BossZelmA* shell = world.spawn<BossZelmA>([](BossZelmA* b) { b->construct(); });
  world.run(10.2);
  ASSERT_NEAR(shell->position.y, 300.0f, 1e-3f);
  auto hits = [&](Vec3 p) {
    for (KivBase* c = shell->targetAreas.firstChild(); c != nullptr; c = c->nextSibling()) {
      auto* area = static_cast<TargetArea*>(c);
      Vec3 d = p - area->centre;
      if (d.x * d.x + d.y * d.y <= area->radius * area->radius) return true;
    }
    return false;
  };
  for (float x = -400.0f; x <= 400.0f; x += 25.0f) {
    SCOPED_TRACE(x);
    float rim = 286.0f - 110.0f * std::cos(x * kPi / 1000.0f);
    EXPECT_TRUE(hits(Vec3{x, rim + 10.0f, 0.0f}));
    EXPECT_TRUE(hits(Vec3{x, 299.0f, 0.0f}));
    EXPECT_FALSE(hits(Vec3{x, rim - 10.0f, 0.0f}));
  }
}

// Every weapon of the ship, fired straight up from below the middle and below either side of
// the field, damages the shell resting on the top edge: what shows of it is what can be hit. The
// rayguns, whose spheres take the hits meant for what lies behind them, are taken off.
TEST(BossZelmA, EveryWeaponDamagesTheShellWhereItShows) {
  for (int32_t type = 0; type < 7; ++type) {
    for (float x : {-350.0f, 0.0f, 350.0f}) {
      SCOPED_TRACE(::testing::Message() << "weapon " << type << " at " << x);
      ShootingRange r;
      BossZelmA* shell = nullptr;
      {
        OnRole on(r.world.server);
        shell = new BossZelmA();
        r.world.server.registerObject(shell, 0);
        shell->construct();
        shell->getNavigator()->clearAllCommands();
        shell->getNavigator()->jumpTo(Vec3{0.0f, 300.0f, 0.0f}, 0.0f, 0.0f);
        shell->callNetPostReplicate();
        r.layer(GameController::ENEMY_LAYER)->add(shell);
        std::vector<ZelmRaygun*> guns;
        for (KivBase* c = shell->firstChild(); c != nullptr; c = c->nextSibling())
          if (auto* g = dynamic_cast<ZelmRaygun*>(c)) guns.push_back(g);
        for (ZelmRaygun* g : guns) r.world.server.destroyObject(g);
        r.ship()->installWeapon(type, 0);
      }
      r.ship()->truePosition = Vec3{x, -200.0f, 0.0f};
      r.player->fire = true;
      r.run(3.0, ServerWorld::FRAME);
      r.player->fire = false;
      EXPECT_LT(shell->health, 80000);
      EXPECT_EQ(shell->stage, 0);
    }
  }
}

// A server's call can reach a client before it has a game, or a root: the shell's cracks and its
// break, run there as received, change its stage and make nothing, leaving nothing behind.
TEST(BossZelmA, AStageCallOrTheBreakOnAClientWithoutAGameIsHarmless) {
  struct Case {
    int32_t stageBefore;
    const char* call;
    int32_t stageCalled;  // the stage a setBossStage call names
    int32_t stageAfter;
  };
  const Case cases[] = {
      {0, "RPC_BossZelmA_setBossStage", 1, 1}, {0, "RPC_BossZelmA_setBossStage", 2, 2},
      {0, "RPC_BossZelmA_setBossStage", 3, 3}, {0, "RPC_BossZelmA_setBossStage", 4, 4},
      {0, "RPC_Enemy_onDeath", 0, 1},          {3, "RPC_Enemy_onDeath", 0, 4},
      {4, "RPC_Enemy_onDeath", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.call << " at stage " << c.stageBefore << ", " << c.stageCalled);
    ClientWithoutAGame joined;
    Client& client = joined.client;
    ASSERT_EQ(client.root, nullptr);
    auto* shell = new BossZelmA();
    client.registerObject(shell, 0);
    shell->stage = c.stageBefore;
    const size_t registered = client.getObjectCount();
    const int alive = kiv->objects.getCount();
    std::unique_ptr<RPC> call = receivedCall(c.call, [&](Packet& p) {
      KivBase* target = shell;
      p.doPointer2(target);
      if (c.call == std::string("RPC_Enemy_onDeath")) {
        KivBase* killer = nullptr;
        p.doPointer2(killer);
      } else {
        int32_t stage = c.stageCalled;
        p.doInt(stage);
      }
    });
    ASSERT_NE(call, nullptr) << "it reads and is accepted";
    call->executeLocally();
    EXPECT_EQ(shell->stage, c.stageAfter);
    EXPECT_EQ(client.getObjectCount(), registered);
    EXPECT_EQ(kiv->objects.getCount(), alive);
    client.unregisterObject(shell);
    delete shell;
  }
}
