// The missile and its blast on a server: its flight to the centre at any frame rate, and the blast
// that hits every enemy once and sweeps away every enemy shot.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/PlayerObject.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "support/ReceivedCall.h"
#include "support/ShootingRange.h"

using plat::math::Vec3;

namespace {

// Made as the super weapon's launch body makes it, but kept out of the layers: the test ticks it.
template <class T>
T* launchAt(ShootingRange& r, Vec3 at) {
  OnRole on(r.world.server);
  SharedBody body(r.world.server);
  auto* object = new T();
  r.world.server.registerObject(object, 0);
  object->construct(r.player, at);
  object->callNetPostReplicate();
  return object;
}

int enemies(ShootingRange& r) {
  int n = 0;
  for (KivBase* e = r.layer(GameController::ENEMY_LAYER)->firstChild(); e != nullptr; e = e->nextSibling())
    ++n;
  return n;
}

float distance(const Vec3& p) {
  return std::sqrt(p.x * p.x + p.y * p.y);
}

}  // namespace

TEST(SuperMissile, ItAcceleratesAtTheCentreAndBlowsUpWithinSixtyFourUnitsAtAnyFrameRate) {
  struct Flight {
    Vec3 from;
    double dt;
  };
  // From far out at 3 and at 2 frames a second a step carries the missile from just outside the
  // circle to just beyond it on the other side.
  const Flight flights[] = {{{300.0f, -200.0f, 0.0f}, 0.01},
                            {{20.0f, 10.0f, 0.0f}, 0.01},
                            {{595.0f, 0.0f, 0.0f}, 1.0 / 3.0},
                            {{0.0f, 330.0f, 0.0f}, 0.5},
                            {{-380.0f, 240.0f, 0.0f}, 0.25}};
  for (const Flight& f : flights) {
    ShootingRange r;
    Enemy* far = r.addEnemy({-300.0f, 250.0f, 0.0f}, {{{0.0f, 0.0f, 0.0f}, 10.0f}}, 30000);
    SuperMissile* m = launchAt<SuperMissile>(r, f.from);
    EXPECT_FLOAT_EQ(m->heading, std::atan2(-f.from.y, -f.from.x));
    EXPECT_EQ(r.wave().missilesUsed, 1);
    OnRole on(r.world.server);
    double t = 0.0;
    float before = distance(m->position);
    int ticks = 0;
    while (!m->bDead && ticks < 1000) {
      before = distance(m->position);
      t += f.dt;
      m->tick(t, f.dt);
      ++ticks;
      ASSERT_LE(distance(m->position), before + 1e-3f) << "it never flies away from the centre";
    }
    ASSERT_TRUE(m->bDead) << f.from.x << ", " << f.from.y << " at " << f.dt;
    EXPECT_LT(distance(m->position), 64.0f);
    EXPECT_NEAR(m->speed, 25.0 + 150.0 * ticks * f.dt, 1e-2);
    EXPECT_EQ(far->health, 20000) << "the blast went off once";
    if (distance(f.from) < 64.0f) {
      EXPECT_EQ(ticks, 1) << "on the next tick";
    } else if (f.dt == 0.01) {
      EXPECT_GT(distance(m->position), 64.0f - m->speed * 0.01f - 1e-3f) << "as soon as it is within";
    }
    r.world.server.destroyObject(m);
  }
}

TEST(SuperMissile, TheBlastHitsEveryEnemyOnceAndClearsEveryEnemyShotAndSoDoesTheMinesAfterItsFuse) {
  for (bool mine : {false, true}) {
    ShootingRange r;
    Enemy* three = r.addEnemy({-200.0f, 100.0f, 0.0f},
                              {{{0, 0, 0}, 10.0f}, {{20, 0, 0}, 10.0f}, {{-20, 0, 0}, 10.0f}}, 25000);
    Enemy* one = r.addEnemy({250.0f, 200.0f, 0.0f}, {{{0, 0, 0}, 12.0f}}, 25000);
    Enemy* asleep = r.addEnemy({0.0f, 220.0f, 0.0f}, {{{0, 0, 0}, 12.0f}}, 25000);
    Enemy* weak = r.addEnemy({100.0f, 150.0f, 0.0f}, {{{0, 0, 0}, 12.0f}}, 5000);
    weak->basePoints = 300;
    {
      OnRole on(r.world.server);
      asleep->setDormant(true);
      for (int i = 0; i < 3; ++i) {
        SharedBody body(r.world.server);
        auto* shot = new Bullet();
        r.world.server.registerObject(shot, 0);
        shot->setPosition(-50.0f * i, 0.0f, 0.0f);
        r.layer(GameController::ENEMY_SHOT_LAYER)->add(shot);
      }
    }
    ASSERT_NE(r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr);
    ASSERT_EQ(enemies(r), 4);
    const int32_t score = r.player->score;
    GameObject* bomb = mine ? static_cast<GameObject*>(launchAt<SuperMine>(r, {150.0f, -150.0f, 0.0f}))
                            : launchAt<SuperMissile>(r, {10.0f, 0.0f, 0.0f});
    {
      OnRole on(r.world.server);
      r.layer(GameController::PLAYER_SHOT_LAYER)->add(bomb);
    }
    if (mine) {
      r.run(0.98, 0.02);
      EXPECT_TRUE(r.isLive(bomb)) << "the fuse burns for a second";
      EXPECT_EQ(one->health, 25000);
      r.run(0.04, 0.02);
    } else {
      r.frame(0.02);
    }
    r.run(0.1, 0.02);  // what was killed is gone
    EXPECT_FALSE(r.isLive(bomb)) << mine;
    EXPECT_EQ(three->health, 15000) << "three spheres, one hit";
    EXPECT_EQ(one->health, 15000);
    EXPECT_EQ(asleep->health, 25000) << "a dormant enemy is passed over";
    EXPECT_EQ(enemies(r), 3) << "what the blast kills goes";
    EXPECT_EQ(r.player->score, score + 300) << "the owner gets the points of what the blast kills";
    EXPECT_EQ(r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr) << "every enemy shot gone";
  }
}

TEST(SuperMissile, ABlastWithNoEnemyOnTheFieldStillClearsTheEnemyShots) {
  ShootingRange r;
  {
    OnRole on(r.world.server);
    SharedBody body(r.world.server);
    auto* shot = new Bullet();
    r.world.server.registerObject(shot, 0);
    r.layer(GameController::ENEMY_SHOT_LAYER)->add(shot);
  }
  SuperMissile* m = launchAt<SuperMissile>(r, {0.0f, 30.0f, 0.0f});
  {
    OnRole on(r.world.server);
    r.layer(GameController::PLAYER_SHOT_LAYER)->add(m);
  }
  r.frame(0.02);
  EXPECT_TRUE(r.shots().empty());
  EXPECT_EQ(r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr);
}

// Should two machines ever disagree on what an id names, a missile's call that reaches a mine (or
// the other way round) fails its read instead of running on an object of the wrong class.
TEST(SuperMissile, AnExplodeCallThatReachesTheOtherClassFailsItsRead) {
  ShootingRange r;
  SuperMissile* missile = launchAt<SuperMissile>(r, {200.0f, 0.0f, 0.0f});
  SuperMine* mine = launchAt<SuperMine>(r, {-200.0f, 0.0f, 0.0f});
  OnRole on(r.world.server);
  auto reaches = [](const char* call, KivBase* target) {
    return received(call, [&](Packet& out) { out.doPointer2(target); });
  };
  EXPECT_TRUE(reaches("RPC_SuperMissile_explode", missile));
  EXPECT_TRUE(reaches("RPC_SuperMine_explode", mine));
  EXPECT_FALSE(reaches("RPC_SuperMissile_explode", mine));
  EXPECT_FALSE(reaches("RPC_SuperMine_explode", missile));
  r.world.server.destroyObject(missile);
  r.world.server.destroyObject(mine);
}
