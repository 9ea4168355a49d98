// The creature under its balloons, on a server alone and over a client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Texture.h"
#include "game/core/GameController.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/VorpletBalloon.h"
#include "game/weapons/EffectFeather.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"
#include "support/FatalError.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/ShootingRange.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

VorpletBalloon* spawnBalloon(ServerWorld& world, int32_t stage) {
  SharedBody body(world.server);
  auto* b = new VorpletBalloon();
  world.server.registerObject(b, 0);
  b->construct(stage);
  b->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(b);
  return b;
}

// A balloon hanging still at a place of the field in front of the player's ship, which shoots it.
struct Hanging {
  explicit Hanging(int32_t stage, Vec3 at = {120.0f, 100.0f, 0.0f}) : b(spawnBalloon(r.world, stage)) {
    OnRole on(r.world.server);
    b->getNavigator()->jumpTo(at, 0.0f, 0.0f);
    r.ship()->truePosition = Vec3{-350.0f, -250.0f, 0.0f};  // out of its way down
    r.frame(ServerWorld::FRAME);
  }
  // A hit of the ship's, as a bullet's hit body deals it.
  void hit(int amount) {
    OnRole on(r.world.server);
    SharedBody body(r.world.server);
    b->firstTargetArea()->hit(r.ship(), amount, 2, b->position);
  }
  bool alive() const {
    for (KivBase* c = r.layer(GameController::ENEMY_LAYER)->firstChild(); c != nullptr; c = c->nextSibling())
      if (c == b && !b->bDead) return true;
    return false;
  }
  int pickups() const { return r.layer(GameController::PICKUP_LAYER)->getCount(); }

  ShootingRange r;
  VorpletBalloon* b;
};

// Each death that its health runs out in takes a balloon and fills its health again, adding the
// fresh health to the wave's total, with no points and nothing dropped; the death after the last
// balloon kills it, for its points and its drop. One started with all five balloons needs six.
TEST(VorpletBalloon, EachDeathTakesABalloonAndRefillsItsHealthUntilTheLastKillsIt) {
  for (int32_t start : {0, 3, 4}) {
    SCOPED_TRACE(start);
    Hanging h(start);
    Texture* balloons = kiv->pResourceManager->get<Texture>("vorpletBalloon");
    EXPECT_EQ(h.b->skin, balloons->getSkin(start));
    EXPECT_EQ(h.b->health, 100);
    int32_t score = h.r.player->score;
    int deaths = 0;
    while (h.b->stage < VorpletBalloon::MAXSTAGE) {
      int32_t spawned = h.r.wave().enemyHealthSpawned;
      h.hit(h.b->health);
      ++deaths;
      EXPECT_EQ(h.b->stage, start + deaths);
      EXPECT_EQ(h.b->health, 100) << "full again";
      EXPECT_EQ(h.r.wave().enemyHealthSpawned, spawned + 100);
      EXPECT_EQ(h.b->skin, balloons->getSkin(h.b->stage));
      EXPECT_EQ(h.r.player->score, score) << "no points for a balloon";
      h.r.run(0.1, ServerWorld::FRAME);
      EXPECT_TRUE(h.alive());
      EXPECT_EQ(h.pickups(), 0);
    }
    h.hit(60);
    EXPECT_TRUE(h.alive()) << "a hit it survives";
    h.hit(40);
    ++deaths;
    EXPECT_EQ(deaths, 6 - start);
    EXPECT_EQ(h.r.player->score, score + 5000);
    h.r.run(0.1, ServerWorld::FRAME);
    EXPECT_FALSE(h.alive());
    EXPECT_GE(h.pickups(), 1) << "its food";
  }
}

// A blow that leaves it at -1000 or below kills it whatever its stage, with its points and drops;
// one that leaves it just above only takes a balloon.
TEST(VorpletBalloon, ABlowThatLeavesItAtMinusAThousandOrBelowKillsItAtOnce) {
  const struct {
    int32_t stage;
    int overkill;
    bool killed;
  } cases[] = {{0, 1000, true}, {0, 999, false}, {2, 5000, true},
               {4, 1000, true}, {4, 999, false}, {5, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << " " << c.overkill);
    Hanging h(c.stage < 5 ? c.stage : 4);
    if (c.stage == 5) h.hit(h.b->health);
    ASSERT_EQ(h.b->stage, c.stage);
    int32_t score = h.r.player->score;
    h.hit(h.b->health + c.overkill);
    EXPECT_EQ(h.r.player->score, c.killed ? score + 5000 : score);
    EXPECT_EQ(h.b->stage, c.killed ? c.stage : c.stage + 1);
    h.r.run(0.1, ServerWorld::FRAME);
    EXPECT_EQ(h.alive(), !c.killed);
    EXPECT_EQ(h.pickups() > 0, c.killed);
  }
}

// With its last balloon gone it leaves whatever course it had, falls straight down at 100 a second
// to 0.6 of the field's height below the middle, tumbling at 6 radians a second, and is gone once
// there, without points; it can still be shot on the way down.
TEST(VorpletBalloon, WithoutBalloonsItFallsStraightDownTumblingAndIsGoneBelowTheField) {
  Hanging h(4);
  {
    OnRole on(h.r.world.server);
    enemysupport::flyStraight(h.b, 50.0f, false, Vec3{-300.0f, 200.0f, 0.0f});
  }
  h.r.run(0.5, ServerWorld::FRAME);
  ASSERT_LT(h.b->position.x, 120.0f) << "on its course";
  Vec3 from = h.b->getNavigator()->position;
  float swing = h.b->rotation.z;
  EXPECT_LE(std::fabs(swing), 0.1f) << "swaying";
  int32_t score = h.r.player->score;
  h.hit(h.b->health);
  ASSERT_EQ(h.b->stage, VorpletBalloon::MAXSTAGE);
  auto* fall = dynamic_cast<NavGotoLinear*>(h.b->getNavigator()->firstChild());
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(fall->nextSibling(), nullptr) << "its old course is gone";
  EXPECT_EQ(fall->speed, 100.0f);
  // Below where it was as the clients know it: the server sends the fall.
  EXPECT_EQ(fall->target, (Vec3{Navigator::asSent(from.x), -0.6f * 600.0f, 0.0f}));
  EXPECT_TRUE(h.b->getNavigator()->bKillWhenDone);
  float turned = h.b->rotation.z;
  h.r.run(1.0, ServerWorld::FRAME);
  EXPECT_NEAR(h.b->position.x, from.x, 0.0625f) << "straight down";
  EXPECT_NEAR(h.b->position.y, from.y - 100.0f, 1.5f);
  EXPECT_NEAR(h.b->rotation.z - turned, 6.0f, 0.1f) << "tumbling";
  h.r.run(2.0, ServerWorld::FRAME);
  ASSERT_TRUE(h.alive());
  float left = h.b->position.y - fall->target.y;
  h.r.run(static_cast<double>(left) / 100.0 + 0.1, ServerWorld::FRAME);
  EXPECT_FALSE(h.alive()) << "gone below the field";
  EXPECT_EQ(h.r.player->score, score);
  EXPECT_EQ(h.pickups(), 0);
}

// A stage the wire names outside the balloons a creature can have fails the read; the server's
// own starting stage stays checked by the assertion.
TEST(VorpletBalloon, AStageFromTheWireOutsideItsRangeIsARefusedRead) {
  ServerWorld world;
  VorpletBalloon* b = spawnBalloon(world, 2);
  EXPECT_EQ(b->stage, 2);
  OnRole on(world.server);
  auto call = [&](const char* name, int32_t stage) {
    return received(name, [&](Packet& out) {
      KivBase* target = b;
      out.doPointer2(target);
      out.doInt(stage);
    });
  };
  struct Case {
    int32_t stage;
    bool constructs, stages;
  };
  for (const Case& c : {Case{0, true, true}, Case{4, true, true}, Case{5, false, true}, Case{6, false, false},
                        Case{-1, false, false}}) {
    EXPECT_EQ(call("RPC_VorpletBalloon_construct", c.stage), c.constructs) << c.stage;
    EXPECT_EQ(call("RPC_VorpletBalloon_setEnemyStage", c.stage), c.stages) << c.stage;
  }
  EXPECT_NE(fatalMessage([&] { spawnBalloon(world, 5); }).find("startingStage<MAXSTAGE"), std::string::npos);
}

// Its attack lays an egg 40 below it, falling straight down at 50 to 100 a second early in the
// game, with the sound of the laying; the client lays the same egg.
TEST(VorpletBalloon, ItLaysEggsFromBelowTheCreature) {
  ClientWorld world;
  VorpletBalloon* b = world.spawn<VorpletBalloon>([](VorpletBalloon* v) { v->construct(0); });
  {
    OnRole on(*world.session.server);
    b->getNavigator()->jumpTo(Vec3{-150.0f, 120.0f, 0.0f}, 0.0f, 0.0f);
  }
  world.run(0.2);
  Sound* drop = kiv->pResourceManager->get<Sound>("eggDrop");
  double heard = drop->lastPlayTime;
  {
    OnRole on(*world.session.server);
    for (int i = 0; i < 10; ++i) b->attack(b->position, 0);
  }
  std::vector<Egg*> eggs = childrenOf<Egg>(world.serverLayer(GameController::ENEMY_SHOT_LAYER));
  ASSERT_EQ(eggs.size(), 10u);
  for (Egg* egg : eggs) {
    EXPECT_EQ(egg->position.x, b->position.x);
    EXPECT_EQ(egg->position.y, b->position.y - 40.0f);
  }
  world.run(0.1);
  EXPECT_GT(drop->lastPlayTime, heard);
  for (Egg* egg : eggs) {
    EXPECT_GE(-egg->velocity.y, 50.0f);
    EXPECT_LT(-egg->velocity.y, 100.0f);
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}

double lastHeard(const std::string& sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

double lastOf(const char* stem, int n) {
  double last = 0.0;
  for (int i = 1; i <= n; ++i) last = std::max(last, lastHeard(stem + std::to_string(i)));
  return last;
}

// Shot at over a client with hits that land on every machine: both machines count the same
// balloons and health; the client hears a pop for each balloon and the deflating of the last one,
// no pluck once it falls though it still jolts, and at its death sees five puffs of smoke.
TEST(VorpletBalloon, OnAClientItPopsDeflatesFallsAndDiesAsOnTheServer) {
  ClientWorld world;
  SavedOptions::setDetailLevel(1);
  VorpletBalloon* b = world.spawn<VorpletBalloon>([](VorpletBalloon* v) { v->construct(3); });
  {
    OnRole on(*world.session.server);
    b->getNavigator()->jumpTo(Vec3{-150.0f, 120.0f, 0.0f}, 0.0f, 0.0f);
  }
  world.run(1.0);
  VorpletBalloon* seen = world.onClient(b);
  ASSERT_NE(seen, nullptr);
  auto hit = [&](int amount) {
    OnRole on(*world.session.server);
    world.serverGc()->damageAllEnemies(nullptr, amount, 2, b->position);
  };
  auto same = [&](int32_t stage, int32_t health) {
    for (VorpletBalloon* v : {b, seen}) {
      EXPECT_EQ(v->stage, stage);
      EXPECT_EQ(v->health, health);
    }
  };
  double popped = lastHeard("balloonPop"), deflated = lastHeard("balloonDeflate");
  hit(60);
  world.run(0.1);
  same(3, 40);
  hit(40);
  world.run(0.1);
  same(4, 100);
  EXPECT_GT(lastHeard("balloonPop"), popped);
  EXPECT_EQ(lastHeard("balloonDeflate"), deflated);
  hit(100);
  world.run(0.1);
  same(5, 100);
  EXPECT_GT(lastHeard("balloonDeflate"), deflated);
  EXPECT_GT(std::fabs(seen->rotation.z), 0.0f);

  world.run(0.6);
  double plucked = lastOf("vorpPluck", 6);
  hit(10);
  ASSERT_TRUE(world.session.runUntil([&] { return seen->hitBounce.value > 0.0f; }, 0.3)) << "it jolts";
  same(5, 90);
  world.run(0.6);
  EXPECT_EQ(lastOf("vorpPluck", 6), plucked) << "nothing left to pluck";

  double died = lastOf("vorpDie", 6);
  int32_t id = b->UID;
  Vec3 at = seen->position;
  hit(90);
  world.run(0.1);
  EXPECT_EQ(world.onClient(id), nullptr);
  EXPECT_GT(lastOf("vorpDie", 6), died);
  auto smoke = childrenOf<EffectSmoke>(world.clientLayer(GameController::EFFECT_LAYER));
  ASSERT_EQ(smoke.size(), 1u);
  auto puffs = childrenOf<EffectPuff>(smoke[0]);
  EXPECT_EQ(puffs.size(), 5u);
  for (const EffectPuff* puff : puffs) EXPECT_NEAR(puff->start.x, at.x, 4.0f);
  EXPECT_EQ(childrenOf<EffectFeather>(world.clientLayer(GameController::EFFECT_LAYER)).size(), 1u);
  EXPECT_EQ(world.serverLayer(GameController::EFFECT_LAYER)->getCount(), 0);
}

}  // namespace
