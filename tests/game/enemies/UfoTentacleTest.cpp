// The saucer boss's arms: turning their guns and bending, firing their kinds' shots as the server
// tells them and the client receives them, and shrugging off hits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/QuadArc.h"
#include "engine/graphics/Skin.h"
#include "game/core/GameStatistics.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossUfoD.h"
#include "game/enemies/Egg.h"
#include "game/enemies/TentacleA.h"
#include "game/enemies/TentacleB.h"
#include "game/enemies/TentacleC.h"
#include "game/enemies/TentacleE.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletThickLaser.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

namespace {

template <class T>
UfoTentacle* spawnArm(ClientWorld& world) {
  return world.spawn<T>([](T* t) { t->construct(Vec3{-40.0f, 120.0f, 0.0f}, 0.0f, false); });
}

}  // namespace

// Each kind's shot leaves its gun's muzzle, its own length along the angle from the position the
// saucer gives: the thick laser 75 out with no owner; the red beam 84 out with the arm as its source, opening
// to pi/16 over a second; the egg 20 out at 200 in the dark skin; the purple bolt 60 out at 384. The client
// fires the same shot at the same place.
TEST(UfoTentacle, EachKindFiresItsShotFromItsMuzzle) {
  const struct {
    const char* name;
    UfoTentacle* (*spawn)(ClientWorld&);
    float length;
    std::function<void(Bullet*, UfoTentacle*)> check;
  } kinds[] = {
      {"thick laser", spawnArm<TentacleA>, 75.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* ray = dynamic_cast<BulletThickLaser*>(b);
         ASSERT_NE(ray, nullptr);
         EXPECT_EQ(ray->findOwner(), nullptr);
       }},
      {"red beam", spawnArm<TentacleB>, 84.0f,
       [](Bullet* b, UfoTentacle* arm) {
         auto* beam = dynamic_cast<BulletTaperRed*>(b);
         ASSERT_NE(beam, nullptr);
         EXPECT_EQ(beam->source.get(), arm);
         EXPECT_EQ(beam->spread, kPi / 16.0f);
         EXPECT_EQ(beam->progressRate, 1.0);
       }},
      {"egg", spawnArm<TentacleC>, 20.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* egg = dynamic_cast<Egg*>(b);
         ASSERT_NE(egg, nullptr);
         EXPECT_NEAR(std::hypot(egg->velocity.x, egg->velocity.y), 200.0f, 1e-3f);
         EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:3"));
       }},
      {"purple bolt", spawnArm<TentacleE>, 60.0f,
       [](Bullet* b, UfoTentacle*) {
         auto* bolt = dynamic_cast<BulletPurpleBolt*>(b);
         ASSERT_NE(bolt, nullptr);
         EXPECT_EQ(bolt->speed, 384.0f);
       }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    ClientWorld world;
    UfoTentacle* arm = k.spawn(world);
    world.run(0.2);
    const Vec3 at{-40.0f, 120.0f, 0.0f};
    const float angle = -2.0f;  // down and to the left, as the wire carries it
    {
      OnRole on(*world.session.server);
      arm->fire(at, angle);
    }
    auto* shot = dynamic_cast<Bullet*>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->firstChild());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->nextSibling(), nullptr) << "one shot";
    EXPECT_NEAR(shot->position.x, at.x + k.length * std::cos(angle), 0.05f);
    EXPECT_NEAR(shot->position.y, at.y + k.length * std::sin(angle), 0.05f);
    EXPECT_NEAR(shot->heading, angle, 1e-3f);
    k.check(shot, arm);
    const Vec3 fired = shot->position;
    world.run(0.1);
    auto* seen = dynamic_cast<Bullet*>(world.onClient(shot->UID));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getRuntimeClass(), shot->getRuntimeClass());
    EXPECT_EQ(seen->heading, shot->heading) << "the same heading on both";
    if (auto* beam = dynamic_cast<BulletTaper*>(seen)) {
      EXPECT_EQ(beam->source.get(), world.onClient(arm));
      EXPECT_EQ(beam->position, fired) << "a beam stays where it was fired";
    }
  }
}

namespace {

// The gun's place: 10 short of the tip of the arm strip, mounted at the arm's root at its angle.
Vec3 straightGun(UfoTentacle* arm) {
  float reach = arm->armArc()->width - 10.0f;
  const Vec3& root = arm->getNavigator()->worldPosition;
  return root + Vec3{std::cos(arm->mountAngle), std::sin(arm->mountAngle), 0.0f} * reach;
}

}  // namespace

// The gun turns by the eased curve the shortest way round in 1 / speed seconds, the arm's bend by
// the signed shortest difference from its mount; the gun sits at the bent strip's tip, and keeps
// pointing at its target as the arm is carried away while the bend stays.
TEST(UfoTentacle, TheGunEasesTheShortestWayToItsTargetAndTracksItAsTheArmMoves) {
  ClientWorld world;
  UfoTentacle* arm = world.spawn<TentacleA>([](TentacleA* t) {
    t->construct(Vec3{0.0f, 100.0f, 0.0f}, 0.0f, false);
  });
  world.run(0.1);
  UfoTentacle* seen = world.onClient(arm);
  ASSERT_NE(seen, nullptr);
  for (UfoTentacle* a : {arm, seen}) {
    ASSERT_NE(a->armArc(), nullptr);
    EXPECT_EQ(a->armArc()->segments, 16) << "at high detail";
    EXPECT_EQ(a->armArc()->width, kiv->pResourceManager->get<Quad>("tentacle:1")->width)
        << "the flag's strip";
  }
  auto point = [&](const Vec3& at, float speed) {
    OnRole on(*world.session.server);
    arm->pointTowards(at, speed);
  };
  // Up and to the left, a third of a second at speed 3.
  point(Vec3{-100.0f, 200.0f, 0.0f}, 3.0f);
  world.run(0.2);
  EXPECT_LT(arm->aim.value, 3.0f * kPi / 4.0f - 0.1f) << "still turning";
  world.run(0.2);
  EXPECT_NEAR(arm->aim.value, 3.0f * kPi / 4.0f, 1e-3f);
  EXPECT_NEAR(arm->bend.value, 3.0f * kPi / 4.0f, 1e-3f);
  const Vec3 bentGun = arm->position;
  EXPECT_LT(std::hypot(bentGun.x, bentGun.y - 100.0f), arm->armArc()->width - 10.0f)
      << "a bent arm reaches less";
  EXPECT_GT(bentGun.y, 100.0f) << "bent up, towards its aim";

  // Down and to the left at speed 0.25: the gun turns through straight left, not through right.
  const double from = world.session.now();
  point(Vec3{-100.0f, 0.0f, 0.0f}, 0.25f);
  const double eased = (1.0 - std::cos(kPi * 0.25)) / 2.0;  // of the way a quarter of the time in
  world.session.runUntil([&] { return world.session.now() - from >= 1.0; }, 2.0);
  EXPECT_NEAR(arm->aim.value, 3.0f * kPi / 4.0f + eased * kPi / 2.0f, 0.02f);
  world.session.runUntil([&] { return world.session.now() - from >= 2.0; }, 2.0);
  EXPECT_NEAR(std::cos(arm->aim.value), -1.0f, 1e-3f) << "halfway: straight left";
  EXPECT_NEAR(arm->bend.value, 0.0f, 0.02f) << "the bend passes straight";
  EXPECT_NEAR(arm->position.x, straightGun(arm).x, 2.0f);
  EXPECT_NEAR(arm->position.y, straightGun(arm).y, 2.0f);
  world.session.runUntil([&] { return world.session.now() - from >= 4.05; }, 3.0);
  EXPECT_NEAR(angleDifference(arm->aim.value, -3.0f * kPi / 4.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(arm->bend.value, -3.0f * kPi / 4.0f, 1e-3f);
  EXPECT_NEAR(angleDifference(seen->aim.value, arm->aim.value), 0.0f, 0.01f) << "alike on the client";

  // Carried 200 to the right: the gun still points at the target, the bend stays.
  {
    OnRole on(*world.session.server);
    arm->getNavigator()->jumpTo(Vec3{200.0f, 100.0f, 0.0f}, 0.0f, 1.0f);
  }
  world.run(0.2);
  for (UfoTentacle* a : {arm, seen}) {
    EXPECT_NEAR(angleDifference(a->aim.value, std::atan2(-100.0f, -300.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(a->bend.value, -3.0f * kPi / 4.0f, 0.01f);
  }
}

// A point where the arm itself stands leaves the gun a number: it keeps its heading.
TEST(UfoTentacle, PointingAtItsOwnRootKeepsTheGunsHeading) {
  ClientWorld world;
  UfoTentacle* arm = world.spawn<TentacleE>([](TentacleE* t) {
    t->construct(Vec3{0.0f, 100.0f, 0.0f}, kPi / 2.0f, true);
  });
  world.run(0.1);
  {
    OnRole on(*world.session.server);
    arm->pointTowards(Vec3{50.0f, 100.0f, 0.0f}, 4.0f);
  }
  world.run(0.5);
  {
    OnRole on(*world.session.server);
    arm->pointTowards(Vec3{0.0f, 100.0f, 0.0f}, 4.0f);
  }
  world.run(0.5);
  for (UfoTentacle* a : {arm, world.onClient(arm)}) {
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(std::isfinite(a->aim.value));
    EXPECT_TRUE(std::isfinite(a->position.x) && std::isfinite(a->position.y));
    EXPECT_NEAR(a->aim.value, 0.0f, 0.01f);
  }
}

// Hits on an arm deal nothing and it stays; the saucer alone counts as a spawned and killed enemy,
// and its arms go with it on every machine.
TEST(UfoTentacle, HitsOnAnArmDealNothingAndOnlyTheSaucerCounts) {
  ClientWorld world;
  GameStatistics& stats = world.serverGc()->waveStats;
  const int32_t spawned = stats.enemiesSpawned, killed = stats.enemiesKilled;
  BossUfo* boss = world.spawn<BossUfoD>([](BossUfoD* b) { b->construct(); });
  world.run(2.0);
  EXPECT_EQ(stats.enemiesSpawned - spawned, 1);
  std::vector<int32_t> arms;
  for (int r = 0; r < 6; ++r) {
    UfoTentacle* t = boss->tentacle(r);
    ASSERT_NE(t, nullptr);
    arms.push_back(t->UID);
    OnRole on(*world.session.server);
    EXPECT_EQ(t->takeDamage(nullptr, 1000, 0, t->position, t->firstTargetArea()), 0);
  }
  world.run(0.2);
  EXPECT_EQ(boss->health, 180000);
  for (int r = 0; r < 6; ++r) EXPECT_NE(world.onClient(arms[static_cast<size_t>(r)]), nullptr);
  world.kill(boss);
  world.run(0.3);
  EXPECT_EQ(stats.enemiesKilled - killed, 1);
  for (int32_t id : arms) {
    EXPECT_EQ(world.onClient(id), nullptr);
    EXPECT_EQ(world.session.server->lookupObject(static_cast<uint32_t>(id)), nullptr);
  }
}
