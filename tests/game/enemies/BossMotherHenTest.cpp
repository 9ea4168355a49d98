// The mother hen's rings of purple bolts, as the server fires them and the client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "game/core/NavCommand.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossMotherHen.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/EffectEggSplat.h"
#include "support/ClientWorld.h"
#include "support/ReceivedCall.h"

using plat::math::Vec3;

// Every 2 seconds a ring of stage + 1 bolts at 256 a second from where it is, evenly spaced and
// turned by an angle that the client draws alike; a cracked shell fires one bolt more per crack.
TEST(BossMotherHen, ItFiresRingsOfOneBoltMorePerCrack) {
  for (int32_t stage : {0, 3, BossMotherHen::LAST_STAGE}) {
    SCOPED_TRACE(stage);
    ClientWorld world;
    BossMotherHen* hen = world.spawn<BossMotherHen>([](BossMotherHen* h) { h->construct(); });
    {
      OnRole on(*world.session.server);
      hen->setBossStage(stage);
    }
    KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
    world.run(1.9);
    EXPECT_EQ(shots->firstChild(), nullptr);
    ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 0.3));
    // The ring after it arrived in the field, where none of its bolts leaves the view at once.
    world.run(2.5);
    int32_t before = 0;
    for (BulletPurpleBolt* b : childrenOf<BulletPurpleBolt>(shots)) before = std::max(before, b->UID);
    auto fresh = [&] {
      std::vector<BulletPurpleBolt*> found;
      for (BulletPurpleBolt* b : childrenOf<BulletPurpleBolt>(shots))
        if (b->UID > before) found.push_back(b);
      return found;
    };
    ASSERT_TRUE(world.session.runUntil([&] { return !fresh().empty(); }, 2.1));
    std::vector<BulletPurpleBolt*> ring = fresh();
    ASSERT_EQ(ring.size(), static_cast<size_t>(stage + 1));
    world.run(0.1);
    std::vector<float> headings;
    for (BulletPurpleBolt* bolt : ring) {
      EXPECT_EQ(bolt->speed, 256.0f);
      BulletPurpleBolt* seen = world.onClient(bolt);
      ASSERT_NE(seen, nullptr);
      EXPECT_EQ(seen->heading, bolt->heading) << "the same ring on the client";
      headings.push_back(wrapAngle(bolt->heading - ring[0]->heading + 0.01f));
    }
    std::sort(headings.begin(), headings.end());
    for (size_t i = 0; i < headings.size(); ++i)
      EXPECT_NEAR(headings[i], kTwoPi * static_cast<float>(i) / static_cast<float>(ring.size()) + 0.01f,
                  1e-4f);
  }
}

namespace {

double lastHeard(const char* sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

uint32_t alphaOf(const BossMotherHen* hen) {
  return hen->crackOverlay.colour >> 24;
}

}  // namespace

// It enters in 4 s down to 150, then drifts from point to point of the upper half. Killed nine
// times: each of the first eight kills cracks the shell on every machine (the crack sound at full
// pitch, the next stage's health and overlay); the ninth ends it, clears the enemy shots and
// splats an egg over the client's screen. Only then come points and the gift. The stages' health
// all goes into the wave's total, 40500 in all.
TEST(BossMotherHen, NineKillsCrackItEightTimesAndEndIt) {
  const int32_t health[9] = {500, 1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500};
  const uint32_t alpha[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  ClientWorld world;
  world.run(1.0);
  int32_t totalBefore = world.serverGc()->waveStats.enemyHealthSpawned;
  BossMotherHen* hen = world.spawn<BossMotherHen>([](BossMotherHen* h) { h->construct(); });
  const double start = world.session.now();
  const int32_t entry = hen->getNavigator()->getCurrentCommand()->UID;
  ASSERT_TRUE(
      world.session.runUntil([&] { return hen->getNavigator()->getCurrentCommand()->UID != entry; }, 5.0));
  EXPECT_NEAR(world.session.now() - start, 4.0, 0.025) << "the next leg starts a frame or two after";
  EXPECT_NEAR(hen->position.x, 0.0f, 1.0f);
  EXPECT_NEAR(hen->position.y, 150.0f, 1.0f);
  BossMotherHen* seen = world.onClient(hen);
  const int32_t id = hen->UID;
  ASSERT_NE(seen, nullptr);
  for (int32_t stage = 0; stage <= BossMotherHen::LAST_STAGE; ++stage) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(hen->stage, stage);
    EXPECT_EQ(hen->health, health[stage]);
    EXPECT_EQ(alphaOf(hen), alpha[stage]);
    EXPECT_EQ(seen->stage, stage);
    EXPECT_EQ(alphaOf(seen), alpha[stage]);
    EXPECT_EQ(seen->health, health[stage]);
    EXPECT_GE(hen->position.x, -300.0f);
    EXPECT_LE(hen->position.x, 300.0f);
    EXPECT_GE(hen->position.y, 0.0f);
    EXPECT_LE(hen->position.y, 200.0f);
    double crack = lastHeard("eggShellCrack");
    world.kill(hen);
    world.run(0.6);
    if (stage < BossMotherHen::LAST_STAGE) {
      EXPECT_GT(lastHeard("eggShellCrack"), crack);
      EXPECT_EQ(world.onClient(hen), seen) << "not dead yet";
      EXPECT_TRUE(childrenOf<EffectEggSplat>(world.clientLayer(GameController::EFFECT_LAYER)).empty());
      EXPECT_TRUE(childrenOf<CollectibleGift>(world.serverLayer(GameController::PICKUP_LAYER)).empty());
    }
  }
  EXPECT_EQ(world.onClient(id), nullptr);
  EXPECT_EQ(childrenOf<EffectEggSplat>(world.clientLayer(GameController::EFFECT_LAYER)).size(), 1u);
  EXPECT_TRUE(childrenOf<EffectEggSplat>(world.serverLayer(GameController::EFFECT_LAYER)).empty());
  EXPECT_EQ(childrenOf<CollectibleGift>(world.serverLayer(GameController::PICKUP_LAYER)).size(), 1u);
  EXPECT_EQ(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr);
  EXPECT_EQ(world.serverGc()->waveStats.enemyHealthSpawned - totalBefore, 40500);
}

// A hit that leaves it alive cracks at most every half second; a fatal one does not.
TEST(BossMotherHen, HitsCrackAtMostTwiceASecondAndTheKillingOneNot) {
  ClientWorld world;
  world.run(1.0);
  BossMotherHen* hen = world.spawn<BossMotherHen>([](BossMotherHen* h) { h->construct(); });
  world.run(0.5);
  auto cracked = [] {
    double last = 0.0;
    for (const char* s : {"zelmCrack1", "zelmCrack2", "zelmCrack3", "zelmCrack4"})
      last = std::max(last, lastHeard(s));
    return last;
  };
  auto hit = [&](int amount) {
    OnRole on(*world.session.server);
    hen->takeDamage(nullptr, amount, 0, hen->position, hen->firstTargetArea());
  };
  double before = cracked();
  hit(10);
  world.run(0.1);
  double first = cracked();
  EXPECT_GT(first, before);
  hit(10);
  world.run(0.1);
  EXPECT_EQ(cracked(), first);
  world.run(0.5);
  world.kill(hen);
  world.run(0.1);
  EXPECT_EQ(cracked(), first) << "the killing hit";
}

// A client that joins while it is at stage 5 sees the cracks at 160, and a stage from the wire
// outside 0..8, in a call or a snapshot, fails the read.
TEST(BossMotherHen, ALateClientSeesTheCracksAndABadStageFailsTheRead) {
  ClientWorld world;
  BossMotherHen* hen = world.spawn<BossMotherHen>([](BossMotherHen* h) { h->construct(); });
  world.run(0.2);
  {
    OnRole on(*world.session.server);
    hen->setBossStage(5);
  }
  Client& late = world.session.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(world.session.runUntil(
      [&] { return late.lookupObject(static_cast<uint32_t>(hen->UID)) != nullptr; }, 10.0));
  world.run(0.1);
  auto* there = dynamic_cast<BossMotherHen*>(late.lookupObject(static_cast<uint32_t>(hen->UID)));
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->stage, 5);
  EXPECT_EQ(alphaOf(there), 160u);

  OnRole on(late);
  auto stageCall = [&](int32_t stage) {
    return received("RPC_BossMotherHen_setBossStage", [&](Packet& p) {
      KivBase* target = there;
      p.doPointer2(target);
      p.doInt(stage);
    });
  };
  EXPECT_TRUE(stageCall(8));
  for (int32_t bad : {-1, 9, 1 << 30}) EXPECT_FALSE(stageCall(bad)) << bad;
}
