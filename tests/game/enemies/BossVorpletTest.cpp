// The giant creature: its variants' tuning, its entry and roaming, its wings, feet and head, its
// eggs, feathers and death, as the server runs them and the client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/QuadArc.h"
#include "engine/graphics/Texture.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/BossVorpletA.h"
#include "game/enemies/BossVorpletB.h"
#include "game/enemies/BossVorpletC.h"
#include "game/enemies/Egg.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectFeather.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

namespace {

double lastHeard(const std::string& sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

template <class T>
T* bring(ClientWorld& world, float x) {
  return world.spawn<T>([x](T* b) { b->construct(x); });
}

}  // namespace

// Each variant as its constructor tunes it: points, health, speeds, size and its spheres, attack
// pauses, roaming rectangle and drops; each enters down its column from 450 to 150, and only the
// first cries out as it comes.
TEST(BossVorplet, EachVariantHasItsTuningAndEntersDownItsColumn) {
  struct Row {
    const char* name;
    int32_t points, health;
    float speed, eggMin, eggMax, size;
    double pauseMin, pauseMax, first;
    float bottom;
    std::vector<std::pair<int, float>> drops;  // kind, probability; counts below
    std::vector<int32_t> counts;
    bool cries;
  };
  const Row rows[] = {
      {"A",
       10000,
       50000,
       60.0f,
       50.0f,
       150.0f,
       1.0f,
       3.0,
       10.0,
       6.0,
       0.0f,
       {{6, 1.0f}, {7, 1.0f}, {8, 1.0f}, {9, 1.0f}, {10, 1.0f}},
       {1, 1, 1, 5, 10},
       true},
      {"B",
       100000,
       60000,
       80.0f,
       50.0f,
       200.0f,
       1.0f,
       0.25,
       1.5,
       3.0,
       -100.0f,
       {{1, 1.0f}, {6, 1.0f}, {7, 1.0f}, {8, 1.0f}, {9, 1.0f}, {10, 1.0f}},
       {1, 1, 1, 1, 1, 5},
       false},
      {"C",
       100000,
       40000,
       100.0f,
       50.0f,
       250.0f,
       0.7f,
       0.5,
       2.0,
       3.0,
       -100.0f,
       {{0, 0.5f}, {1, 1.0f}, {7, 1.0f}, {8, 1.0f}, {9, 1.0f}, {10, 1.0f}},
       {1, 1, 1, 1, 1, 3},
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClientWorld world;
    world.run(1.0);
    double cry = lastHeard("vorpBossCry");
    BossVorplet* boss = nullptr;
    if (r.name[0] == 'A') boss = world.spawn<BossVorpletA>([](BossVorpletA* b) { b->construct(-100.0f); });
    if (r.name[0] == 'B') boss = bring<BossVorpletB>(world, -100.0f);
    if (r.name[0] == 'C') boss = bring<BossVorpletC>(world, -100.0f);
    EXPECT_EQ(boss->basePoints, r.points);
    EXPECT_EQ(boss->health, r.health);
    EXPECT_EQ(boss->pathSpeed, r.speed);
    EXPECT_EQ(boss->eggSpeedMin, r.eggMin);
    EXPECT_EQ(boss->eggSpeedMax, r.eggMax);
    EXPECT_EQ(boss->sizeFactor, r.size);
    EXPECT_EQ(boss->attackMinPause, r.pauseMin);
    EXPECT_EQ(boss->attackMaxPause, r.pauseMax);
    EXPECT_EQ(boss->firstAttackDelay, r.first);
    EXPECT_EQ(boss->roamBottom, r.bottom);
    EXPECT_EQ(boss->resistantKinds, 8u);
    EXPECT_EQ(boss->weakKinds, 2u | 16u);
    for (int kind = 0; kind < Enemy::DROP_KINDS; ++kind) {
      float p = 0.0f;
      int32_t n = 0;
      for (size_t i = 0; i < r.drops.size(); ++i)
        if (r.drops[i].first == kind) p = r.drops[i].second, n = r.counts[i];
      EXPECT_EQ(boss->dropProbability[kind], p) << kind;
      if (p > 0.0f) {
        EXPECT_EQ(boss->dropCount[kind], n) << kind;
      }
    }
    std::vector<std::pair<Vec3, float>> spheres;
    for (KivBase* c = boss->targetAreas.firstChild(); c != nullptr; c = c->nextSibling()) {
      auto* area = static_cast<TargetArea*>(c);
      spheres.push_back({area->offset, area->radius});
    }
    ASSERT_EQ(spheres.size(), 3u);
    EXPECT_EQ(spheres[0], std::make_pair(Vec3{0.0f, -32.0f, 0.0f}, 50.0f * r.size));
    EXPECT_EQ(spheres[1], std::make_pair(Vec3{64.0f, 0.0f, 0.0f}, 32.0f * r.size));
    EXPECT_EQ(spheres[2], std::make_pair(Vec3{-64.0f, 0.0f, 0.0f}, 32.0f * r.size));
    auto* entry = dynamic_cast<NavGotoBezier*>(boss->getNavigator()->getCurrentCommand());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path.evaluateFraction(0.0f), (Vec3{-100.0f, 450.0f, 0.0f}));
    Vec3 end = entry->path.evaluateFraction(1.0f);
    EXPECT_NEAR(end.x, -100.0f, 1e-3f);
    EXPECT_NEAR(end.y, 150.0f, 1e-3f);
    world.run(0.2);
    EXPECT_EQ(lastHeard("vorpBossCry") > cry, r.cries);
  }
}

// Its first egg comes 3 s after it was made; each falls straight down at a speed between its
// variant's slowest and fastest, from up to 50 below its centre and 50 to either side, as large as
// it is (0.7 for this one); the client lays the same eggs.
TEST(BossVorplet, ItDropsEggsFromBelowItAtItsVariantsSpeeds) {
  ClientWorld world;
  BossVorpletC* boss = world.spawn<BossVorpletC>([](BossVorpletC* b) { b->construct(0.0f); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  world.run(2.9);
  EXPECT_EQ(shots->firstChild(), nullptr);
  int32_t newest = 0;
  auto latest = [&]() -> Egg* {
    Egg* found = nullptr;
    for (Egg* e : childrenOf<Egg>(shots))
      if (e->UID > newest && (found == nullptr || e->UID > found->UID)) found = e;
    return found;
  };
  float leftmost = 0.0f, rightmost = 0.0f;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(world.session.runUntil([&] { return latest() != nullptr; }, 2.5)) << i;
    Egg* egg = latest();
    newest = egg->UID;
    Vec3 d = egg->position - boss->position;
    EXPECT_GE(d.x, -35.0f - 2.0f);
    EXPECT_LT(d.x, 35.0f + 2.0f);
    EXPECT_GE(d.y, -35.0f - 8.0f);
    EXPECT_LT(d.y, 0.0f + 2.0f);
    leftmost = std::min(leftmost, d.x);
    rightmost = std::max(rightmost, d.x);
    EXPECT_NEAR(egg->velocity.x, 0.0f, 1e-3f);
    EXPECT_LE(-egg->velocity.y, 250.0f);
    EXPECT_GE(-egg->velocity.y, 50.0f);
  }
  EXPECT_LT(leftmost, -10.0f);
  EXPECT_GT(rightmost, 10.0f);
  world.run(0.1);
  for (Egg* egg : childrenOf<Egg>(shots)) {
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}

// Down its column, then from destination to destination inside its rectangle, each drawn on the
// server alone and flown alike on the client; the body bobs 16 below and above the path once every
// 2 s and leans with its heading.
TEST(BossVorplet, ItRoamsInsideItsRectangleAndBobsAroundItsPath) {
  ClientWorld world;
  BossVorpletB* boss = bring<BossVorpletB>(world, 200.0f);
  std::set<int32_t> seen;
  std::vector<Vec3> destinations;
  for (int step = 0; step < 1200; ++step) {
    world.run(Session::FRAME * 5);
    NavCommand* now = boss->getNavigator()->getCurrentCommand();
    if (now != nullptr && seen.insert(now->UID).second)
      destinations.push_back(static_cast<NavGotoBezier*>(now)->path.evaluateFraction(1.0f));
    const Vec3& base = boss->basePosition;
    float a = kTwoPi * boss->phase;
    ASSERT_NEAR(boss->position.x, base.x, 1e-3f);
    ASSERT_NEAR(boss->position.y, base.y - 16.0f * std::cos(a), 1e-3f);
    ASSERT_NEAR(boss->rotation.z, -(kPi / 16.0f) * std::cos(boss->getNavigator()->worldHeading), 1e-5f);
  }
  ASSERT_GT(destinations.size(), 5u) << "60 s at 80 a second";
  EXPECT_NEAR(destinations[0].x, 200.0f, 1e-3f) << "its column first";
  for (size_t i = 1; i < destinations.size(); ++i) {
    EXPECT_GE(destinations[i].x, -300.0f);
    EXPECT_LE(destinations[i].x, 300.0f);
    EXPECT_GE(destinations[i].y, -100.0f);
    EXPECT_LE(destinations[i].y, 300.0f);
  }
  BossVorpletB* there = world.onClient(boss);
  ASSERT_NE(there, nullptr);
  EXPECT_NEAR(there->basePosition.x, boss->basePosition.x, 2.0f);
  EXPECT_NEAR(there->basePosition.y, boss->basePosition.y, 2.0f);
}

// On the client its wings bend with the bob, from -pi/4 at the bottom to 5pi/16 at the top, the
// second and the second foot mirrored; the feet swing an eighth of the bend either way; the head
// winces through its frames after a hit and is calm again once the hurt has fallen off at 2 a
// second. The server draws none of it, and bends nothing.
TEST(BossVorplet, ItsWingsFeetAndHeadMoveWithTheBobAndTheHurt) {
  ClientWorld world;
  BossVorpletA* boss = world.spawn<BossVorpletA>([](BossVorpletA* b) { b->construct(0.0f); });
  world.run(6.0);
  BossVorpletA* seen = world.onClient(boss);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->wings[1].scale, (Vec3{-1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(seen->pairSprites[1].scale, (Vec3{-1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(seen->pairSprites[1].getSkin(), seen->pairSprites[0].getSkin());
  EXPECT_EQ(seen->wingArc(0)->segments, SavedSettings::running->detailLevel >= 1 ? 16 : 8);
  EXPECT_NE(seen->wingArc(0), seen->wingArc(1)) << "each wing owns its skin";
  for (int i = 0; i < 40; ++i) {
    world.run(0.05);
    float w = (std::cos(kTwoPi * seen->phase) + 1.0f) / 2.0f * (9.0f * kPi / 16.0f) - kPi / 4.0f;
    ASSERT_NEAR(seen->wingArc(0)->bend, w, 1e-4f) << i;
    ASSERT_NEAR(seen->wingArc(1)->bend, w, 1e-4f) << i;
    ASSERT_NEAR(seen->pairSprites[0].rotation.z, -0.125f * w, 1e-5f);
    ASSERT_NEAR(seen->pairSprites[1].rotation.z, 0.125f * w, 1e-5f);
    // Every part is drawn through the body's transform.
    for (Renderable* part : {&seen->head, &seen->wings[1], &seen->pairSprites[0]})
      ASSERT_EQ(std::memcmp(part->postXform.m, seen->world.m, sizeof seen->world.m), 0);
  }
  EXPECT_EQ(boss->wingArc(0)->bend, 0.0f) << "the server bends nothing";
  Texture* frames = kiv->pResourceManager->get<Texture>("vorpletBossHeadYorn");
  EXPECT_EQ(seen->head.getSkin(), frames->getSkin(0)) << "calm";
  {
    OnRole on(*world.session.server);
    boss->takeDamage(nullptr, 10, 0, boss->position, boss->firstTargetArea());
  }
  ASSERT_TRUE(world.session.runUntil([&] { return seen->hurt > 0.0f; }, 0.3));
  EXPECT_EQ(seen->head.getSkin(), frames->getSkin(frames->getSkinCount() - 1)) << "hurt most at once";
  EXPECT_EQ(boss->hurt, 0.0f);
  world.run(0.6);
  EXPECT_EQ(seen->hurt, 0.0f) << "gone within half a second";
  EXPECT_EQ(seen->head.getSkin(), frames->getSkin(0));
}

// A hit gives 0 to 2 feathers at high detail, 0 or 1 at low, flying from where it struck, once in
// a tenth of a second; a pluck sound at most every half second, none for the fatal hit, which
// still gives feathers. None of it on the server.
TEST(BossVorplet, HitsKnockOutFeathersAndPluckIt) {
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    ClientWorld world;
    SavedSettings::running->detailLevel = level;
    BossVorpletB* boss = bring<BossVorpletB>(world, 0.0f);
    world.run(1.0);
    BossVorpletB* seen = world.onClient(boss);
    ASSERT_NE(seen, nullptr);
    KivBase* effects = world.clientLayer(GameController::EFFECT_LAYER);
    auto hit = [&](int amount) {
      OnRole on(*world.session.server);
      boss->takeDamage(nullptr, amount, 0, boss->position + Vec3{30.0f, 0.0f, 0.0f}, boss->firstTargetArea());
    };
    auto plucked = [] {
      double last = 0.0;
      for (int i = 1; i <= 6; ++i) last = std::max(last, lastHeard("vorpPluck" + std::to_string(i)));
      return last;
    };
    std::set<int> counts;
    for (int i = 0; i < 30; ++i) {
      {
        OnRole on(world.client);
        effects->deleteChildren();
      }
      double pluck = plucked();
      hit(10);
      world.run(0.05);
      hit(10);  // within a tenth of a second: no more feathers
      world.run(0.05);
      counts.insert(static_cast<int>(childrenOf<EffectFeather>(effects).size()));
      EXPECT_EQ(plucked() > pluck, i % 2 == 0) << i;  // every 0.3 s a hit, every 0.6 s a pluck
      world.run(0.2);
    }
    EXPECT_EQ(counts, level >= 1 ? (std::set<int>{0, 1, 2}) : (std::set<int>{0, 1}));
    EXPECT_TRUE(childrenOf<EffectFeather>(world.serverLayer(GameController::EFFECT_LAYER)).empty());
    world.run(0.6);
    double pluck = plucked();
    world.kill(boss);
    world.run(0.1);
    EXPECT_EQ(plucked(), pluck) << "the fatal hit plucks nothing";
  }
}

// The death of the first of several clears every enemy shot on every machine, the others' eggs
// too; on the client it bursts in smoke, sparks and fire as large as it is, with its sounds.
TEST(BossVorplet, ItsDeathClearsEveryEggAndBurstsOnTheClient) {
  ClientWorld world;
  BossVorpletC* first = bring<BossVorpletC>(world, -100.0f);
  BossVorpletC* second = bring<BossVorpletC>(world, 100.0f);
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  ASSERT_TRUE(world.session.runUntil([&] { return childrenOf<Egg>(shots).size() >= 4; }, 12.0));
  world.run(0.1);
  ASSERT_FALSE(childrenOf<Egg>(world.clientLayer(GameController::ENEMY_SHOT_LAYER)).empty());
  double die = lastHeard("vorpBossDie"), boom = lastHeard("explosionBoss");
  const int32_t gone = first->UID;
  world.kill(first);
  world.run(0.05);
  EXPECT_TRUE(childrenOf<Egg>(shots).empty());
  world.run(0.2);
  EXPECT_TRUE(childrenOf<Egg>(world.clientLayer(GameController::ENEMY_SHOT_LAYER)).empty());
  EXPECT_EQ(world.onClient(gone), nullptr);
  EXPECT_NE(world.onClient(second), nullptr);
  KivBase* effects = world.clientLayer(GameController::EFFECT_LAYER);
  ASSERT_EQ(childrenOf<EffectSmoke>(effects).size(), 1u);
  ASSERT_EQ(childrenOf<EffectSparks>(effects).size(), 1u);
  ASSERT_EQ(childrenOf<EffectExplosion>(effects).size(), 1u);
  EXPECT_GT(lastHeard("vorpBossDie"), die);
  EXPECT_GT(lastHeard("explosionBoss"), boom);
  EXPECT_TRUE(childrenOf<EffectSmoke>(world.serverLayer(GameController::EFFECT_LAYER)).empty());
}

// A rectangle of one point: once there, every destination is where it stands; each new leg sets
// out the way it faced and loops back, its position and heading finite on both machines.
TEST(BossVorplet, ADestinationWhereItStandsKeepsItsHeading) {
  ClientWorld world;
  BossVorpletC* boss = bring<BossVorpletC>(world, 100.0f);
  boss->roamLeft = boss->roamRight = 100.0f;
  boss->roamTop = boss->roamBottom = 150.0f;
  world.run(5.0);
  for (int i = 0; i < 200; ++i) {
    world.run(0.05);
    Navigator* nav = boss->getNavigator();
    ASSERT_TRUE(std::isfinite(nav->worldHeading)) << i;
    EXPECT_LT(std::hypot(nav->worldPosition.x - 100.0f, nav->worldPosition.y - 150.0f), 120.0f);
    BossVorpletC* seen = world.onClient(boss);
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(std::isfinite(seen->position.x) && std::isfinite(seen->position.y));
  }
}
